// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QByteArray>

#include <optional>

// The encryption a Secret Service session may put on the secrets it carries over
// the bus ("dh-ietf1024-sha256-aes128-cbc-pkcs7"): a Diffie-Hellman exchange in
// the 1024-bit group of RFC 2409, HKDF-SHA256 of the shared secret to an AES-128
// key, and each secret in CBC with PKCS #7 padding under an IV of its own.
// Throws StoreError when the system's cryptography fails.
class SecretTransferCipher
{
public:
    static constexpr auto algorithm = "dh-ietf1024-sha256-aes128-cbc-pkcs7";

    SecretTransferCipher();
    ~SecretTransferCipher();
    SecretTransferCipher(const SecretTransferCipher &) = delete;
    SecretTransferCipher &operator=(const SecretTransferCipher &) = delete;

    // What goes to the peer: this side's public value, big-endian.
    QByteArray publicKey() const { return _publicKey; }
    // Derives the key from the peer's public value. False for a value outside the
    // group (0, 1, p-1 and beyond), which would make the key guessable.
    bool agree(const QByteArray &peerPublicKey);

    struct Sealed {
        QByteArray iv;
        QByteArray value;
    };
    Sealed seal(const QByteArray &plain) const;
    // Empty when the value was not sealed under this key.
    std::optional<QByteArray> open(const QByteArray &iv, const QByteArray &value) const;

private:
    QByteArray _privateKey;
    QByteArray _publicKey;
    QByteArray _key;
};
