// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "listen_address.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::devconsole {

// Holds the settings that parsing the arguments produces, already filled with defaults where an
// option may be left out. Callers look at the outcome first, since the other settings are meant
// for Run.
struct DemoAccount {
    std::string email;
    std::string password;
};

struct CommandLine {
    enum class Outcome { Run, Help, Refused };

    Outcome outcome = Outcome::Run;
    std::string error; // set when Refused

    ListenAddress listen { "127.0.0.1", "127.0.0.1", 8787 };
    std::filesystem::path dataDir;
    // An empty optional means the option was not given, which the caller can tell apart from a
    // path.
    std::optional<std::filesystem::path> siteFile;
    std::optional<std::filesystem::path> downloadsDir;
    std::optional<DemoAccount> demoAccount;

    // `args` excludes the program name.
    static CommandLine parse(const std::vector<std::string> &args);
    static std::string usage();
    // $XDG_DATA_HOME/vantrel-dev-console, else ~/.local/share/vantrel-dev-console.
    static std::filesystem::path defaultDataDir();
};

} // namespace vantrel::devconsole
