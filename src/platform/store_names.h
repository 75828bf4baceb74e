// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QString>

// Where the user's entries for one console are kept: the keychain's service name
// and the preferences store's application name (under the organisation
// "Vantrel"). The released app's console keeps the names it always had, so an
// update finds the sign-in where it was. Any other console (the development one
// on loopback, a staging one) gets names of its own, derived from its URL: a build
// made for it never reads, moves or deletes the released app's sign-in, nor hands
// its token to a console that is not the one it was issued by.
struct StoreNames {
    QString credentialService;
    QString preferencesApplication;

    static StoreNames forConsole(const QString &consoleUrl, const QString &releaseConsoleUrl);
    // The console this build talks to, measured against the release console it
    // was configured with.
    static StoreNames forThisBuild();

    bool operator==(const StoreNames &) const = default;
};
