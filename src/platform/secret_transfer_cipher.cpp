// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "platform/secret_transfer_cipher.h"

#include "platform/store_error.h"

#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

#include <memory>

namespace {

// Runs one side of a Diffie-Hellman exchange and encrypts with the key it yields. The constructor
// draws a private exponent and computes the public key to send; agree() combines the exponent with
// the peer's key, and HKDF turns the shared number into a 16-byte AES key that seal() and open()
// use in CBC mode. Before a successful agree(), seal() throws and open() returns nothing. OpenSSL
// failures throw StoreError, while unusable input from the peer comes back as false or an empty
// optional.
constexpr int groupBytes = 128;
constexpr int keyBytes = 16;
constexpr int blockBytes = 16;

struct BnFree {
    // Wipes before freeing, since some of these numbers are the private exponent or the shared
    // secret.
    void operator()(BIGNUM *n) const { BN_clear_free(n); }
};
using Bignum = std::unique_ptr<BIGNUM, BnFree>;
struct BnCtxFree {
    void operator()(BN_CTX *c) const { BN_CTX_free(c); }
};
struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX *c) const { EVP_CIPHER_CTX_free(c); }
};
struct PkeyCtxFree {
    void operator()(EVP_PKEY_CTX *c) const { EVP_PKEY_CTX_free(c); }
};

[[noreturn]] void fail()
{
    throw StoreError(QStringLiteral("系统钥匙串的加密会话无法建立"));
}

Bignum prime()
{
    Bignum p(BN_get_rfc2409_prime_1024(nullptr));
    if (!p)
        fail();
    return p;
}

Bignum fromBytes(const QByteArray &bytes)
{
    Bignum n(BN_bin2bn(reinterpret_cast<const unsigned char *>(bytes.constData()), int(bytes.size()), nullptr));
    if (!n)
        fail();
    return n;
}

// Big-endian, left-padded to the group's size, as both sides feed it to the KDF.
QByteArray toBytes(const BIGNUM *n)
{
    QByteArray bytes(groupBytes, '\0');
    // A number that fits in 127 bytes gets one leading zero byte. Without it the two sides could
    // hash inputs of different length and end up with different keys.
    if (BN_bn2binpad(n, reinterpret_cast<unsigned char *>(bytes.data()), groupBytes) != groupBytes)
        fail();
    return bytes;
}

QByteArray hkdfSha256(const QByteArray &secret)
{
    std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr));
    QByteArray key(keyBytes, '\0');
    std::size_t length = keyBytes;
    // Neither salt nor info is set, and the peer must derive the same way to reach the same key.
    // `length` goes in as the buffer's size and comes back as the bytes written.
    if (!ctx || EVP_PKEY_derive_init(ctx.get()) <= 0 || EVP_PKEY_CTX_set_hkdf_md(ctx.get(), EVP_sha256()) <= 0
        || EVP_PKEY_CTX_set1_hkdf_key(
               ctx.get(), reinterpret_cast<const unsigned char *>(secret.constData()), int(secret.size()))
            <= 0
        || EVP_PKEY_derive(ctx.get(), reinterpret_cast<unsigned char *>(key.data()), &length) <= 0
        || length != keyBytes)
        fail();
    return key;
}

std::optional<QByteArray> aes128Cbc(bool encrypt, const QByteArray &key, const QByteArray &iv, const QByteArray &in)
{
    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx
        || EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr,
               reinterpret_cast<const unsigned char *>(key.constData()),
               reinterpret_cast<const unsigned char *>(iv.constData()), encrypt ? 1 : 0)
            != 1)
        fail();
    // The extra block leaves room for padding, which is always added: 5 bytes encrypt to 16, and
    // 16 bytes to 32.
    QByteArray out(in.size() + blockBytes, '\0');
    int written = 0;
    int last = 0;
    auto *outBytes = reinterpret_cast<unsigned char *>(out.data());
    if (EVP_CipherUpdate(
            ctx.get(), outBytes, &written, reinterpret_cast<const unsigned char *>(in.constData()), int(in.size()))
            != 1
        || EVP_CipherFinal_ex(ctx.get(), outBytes + written, &last) != 1) {
        // A failed decryption may already have written part of the plaintext here.
        OPENSSL_cleanse(out.data(), std::size_t(out.size()));
        if (encrypt)
            fail();
        return std::nullopt;
    }
    out.resize(written + last);
    return out;
}

} // namespace

SecretTransferCipher::SecretTransferCipher()
{
    const Bignum p = prime();
    Bignum privateKey(BN_secure_new());
    Bignum publicKey(BN_new());
    const Bignum generator = fromBytes(QByteArray(1, '\2'));
    std::unique_ptr<BN_CTX, BnCtxFree> ctx(BN_CTX_secure_new());
    // A private exponent as long as the group, drawn from the system's generator.
    if (!privateKey || !publicKey || !ctx || BN_priv_rand_range(privateKey.get(), p.get()) != 1
        || BN_mod_exp(publicKey.get(), generator.get(), privateKey.get(), p.get(), ctx.get()) != 1)
        fail();
    _privateKey = toBytes(privateKey.get());
    _publicKey = toBytes(publicKey.get());
}

SecretTransferCipher::~SecretTransferCipher()
{
    // A plain fill just before destruction could be optimised away; OPENSSL_cleanse is not.
    OPENSSL_cleanse(_privateKey.data(), std::size_t(_privateKey.size()));
    OPENSSL_cleanse(_key.data(), std::size_t(_key.size()));
}

bool SecretTransferCipher::agree(const QByteArray &peerPublicKey)
{
    const Bignum p = prime();
    const Bignum peer = fromBytes(peerPublicKey);
    Bignum pMinusOne(BN_dup(p.get()));
    if (!pMinusOne || BN_sub_word(pMinusOne.get(), 1) != 1)
        fail();
    // With 0, 1 or p-1 the shared number could only be 0, 1 or p-1, whatever the private exponent.
    // Anything from p upwards lies outside the group.
    if (BN_cmp(peer.get(), BN_value_one()) <= 0 || BN_cmp(peer.get(), pMinusOne.get()) >= 0)
        return false;
    const Bignum privateKey = fromBytes(_privateKey);
    Bignum shared(BN_secure_new());
    std::unique_ptr<BN_CTX, BnCtxFree> ctx(BN_CTX_secure_new());
    if (!shared || !ctx || BN_mod_exp(shared.get(), peer.get(), privateKey.get(), p.get(), ctx.get()) != 1)
        fail();
    QByteArray sharedBytes = toBytes(shared.get());
    _key = hkdfSha256(sharedBytes);
    OPENSSL_cleanse(sharedBytes.data(), std::size_t(sharedBytes.size()));
    return true;
}

SecretTransferCipher::Sealed SecretTransferCipher::seal(const QByteArray &plain) const
{
    if (_key.isEmpty())
        fail();
    QByteArray iv(blockBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(iv.data()), blockBytes) != 1)
        fail();
    // The optional always holds a value here, because aes128Cbc throws when encryption fails.
    return { iv, *aes128Cbc(true, _key, iv, plain) };
}

std::optional<QByteArray> SecretTransferCipher::open(const QByteArray &iv, const QByteArray &value) const
{
    // The vector's size must be checked first, as OpenSSL reads 16 bytes from it regardless.
    // Padded ciphertext is a whole number of blocks and at least one: 16 or 32 bytes pass, 0 or 20
    // do not.
    if (_key.isEmpty() || iv.size() != blockBytes || value.isEmpty() || value.size() % blockBytes != 0)
        return std::nullopt;
    return aes128Cbc(false, _key, iv, value);
}
