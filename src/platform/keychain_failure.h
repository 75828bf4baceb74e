// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QString>

// Why the keychain did not do what was asked, for the user: which of "no keyring",
// "locked and the unlock refused", "the keyring went away" or its own reason it
// was. A timeout is StoreError::keychainTimedOut.
namespace KeychainFailure {
// From QtKeychain's error code (QKeychain::Error) and its text, which may be empty.
QString reason(int code, const QString &message);
// Whether a D-Bus error text says the peer left before it answered.
bool peerLeft(const QString &message);
QString noKeyring();
QString lockedAndRefused();
QString wentAway();
}
