// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QString>

// The settings fixed when the application is built; CMake refuses values that
// are not https (loopback aside) or that end in a slash.
class BuildSettings
{
public:
    BuildSettings() = delete;

    static QString consoleBaseUrl();
    static QString downloadBaseUrl();
    // The console of the released app. A build for any other console keeps the
    // user's entries under names of its own (StoreNames).
    static QString releaseConsoleUrl();

private:
    // The whole-app tests serve the console and the download files on loopback
    // ports of their own. Only the tests' override can set them: a public setter,
    // like anything outside the process (environment, command line, files), could
    // redirect the app, and a console named that way would receive the user's
    // password and hand the agent its server.
    friend class BuildSettingsOverride;

    static QString _consoleOverride;
    static QString _downloadOverride;
};
