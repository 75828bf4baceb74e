// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "command_line.h"

#include "account_rules.h"

#include <cstdlib>
#include <functional>
#include <map>

namespace vantrel::devconsole {

namespace {

// Turns the program arguments into a CommandLine with an outcome of Run, Help or Refused.
// CommandLine::parse() walks the arguments once, splits each into a name and a value, and looks
// the name up in a table of setters that check the value and store it in the result. A setter
// reports trouble as a text, which parse() wraps with refused(), so the first mistake ends parsing
// and no half-filled settings come back.
CommandLine refused(std::string error)
{
    CommandLine line;
    line.outcome = CommandLine::Outcome::Refused;
    line.error = std::move(error);
    return line;
}

// Applies one option value; returns an error text, empty on success.
using OptionSetter = std::function<std::string(CommandLine &, const std::string &)>;

const std::map<std::string, OptionSetter> &optionSetters()
{
    // Built on the first call and shared afterwards. An option added here is accepted by parse()
    // at once, but usage() is a separate text that has to be extended by hand.
    static const std::map<std::string, OptionSetter> setters = {
        { "--listen",
            [](CommandLine &line, const std::string &value) {
                std::string error;
                // ListenAddress::parse() writes to the error text only when it refuses, so
                // returning it unchanged means success if it is still empty.
                if (auto address = ListenAddress::parse(value, error))
                    line.listen = *address;
                return error;
            } },
        { "--data",
            [](CommandLine &line, const std::string &value) {
                line.dataDir = value;
                return std::string();
            } },
        { "--site",
            [](CommandLine &line, const std::string &value) {
                line.siteFile = value;
                return std::string();
            } },
        { "--downloads",
            [](CommandLine &line, const std::string &value) {
                line.downloadsDir = value;
                return std::string();
            } },
        { "--demo-account",
            [](CommandLine &line, const std::string &value) {
                const auto colon = value.find(':');
                if (colon == std::string::npos)
                    return std::string("--demo-account expects EMAIL:PASSWORD");
                // The address is normalized before it is checked, so the form that passes the
                // check is also the form that is stored.
                DemoAccount account { normalizeEmail(value.substr(0, colon)), value.substr(colon + 1) };
                if (!looksLikeEmail(account.email))
                    return std::string("--demo-account has an invalid e-mail address");
                if (!passwordLongEnough(account.password))
                    return "--demo-account password must have at least " + std::to_string(kMinPasswordLength)
                        + " characters";
                line.demoAccount = std::move(account);
                return std::string();
            } },
    };
    return setters;
}

} // namespace

CommandLine CommandLine::parse(const std::vector<std::string> &args)
{
    CommandLine line;
    // Set before the loop so that a later --data simply overwrites it. Repeating an option works
    // the same way: the last value wins.
    line.dataDir = defaultDataDir();
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> value;
        // Splits at the first equals sign, so "--data=/tmp/a=b" becomes the name "--data" and the
        // value "/tmp/a=b". Without a leading "--" the argument is left whole.
        if (const auto equals = name.find('='); name.starts_with("--") && equals != std::string::npos) {
            value = name.substr(equals + 1);
            // The value has to be copied out first, because this cuts it off the name.
            name.resize(equals);
        }
        // Help returns at once and ignores whatever follows, but a mistake in an earlier argument
        // has already been refused by then.
        if (name == "--help" || name == "-h") {
            line.outcome = Outcome::Help;
            return line;
        }
        const auto setter = optionSetters().find(name);
        if (setter == optionSetters().end())
            return refused("unknown option '" + name + "'");
        if (!value) {
            if (i + 1 >= args.size())
                return refused(name + " needs a value");
            // Advancing the index consumes the next argument as the value, even if it looks like
            // an option: "--data --site" sets the folder to "--site".
            value = args[++i];
        }
        // Covers both "--data=" and an empty separate argument, so setters can rely on a non-empty
        // value.
        if (value->empty())
            return refused(name + " needs a non-empty value");
        if (std::string error = setter->second(line, *value); !error.empty())
            return refused(error);
    }
    return line;
}

std::string CommandLine::usage()
{
    return "usage: vantrel-dev-console [--listen 127.0.0.1:8787] [--data DIR] [--site FILE.json]\n"
           "                           [--downloads DIR] [--demo-account EMAIL:PASSWORD]\n"
           "\n"
           "A local Vantrel console for trying the desktop app end to end.\n"
           "\n"
           "  --listen HOST:PORT            loopback address to serve on (127.0.0.0/8, localhost, [::1]);\n"
           "                                port 0 picks a free port (default 127.0.0.1:8787)\n"
           "  --data DIR                    folder for the SQLite database (default "
           "$XDG_DATA_HOME/vantrel-dev-console)\n"
           "  --site FILE.json              site configuration object to serve\n"
           "  --downloads DIR               files served under /download/\n"
           "  --demo-account EMAIL:PASSWORD create this account at start if it does not exist\n"
           "  --help                        show this help\n"
           "\n"
           "One-time sign-in codes are printed on standard output instead of being mailed.\n";
}

std::filesystem::path CommandLine::defaultDataDir()
{
    // A relative XDG_DATA_HOME is ignored and HOME is used instead.
    if (const char *xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        return std::filesystem::path(xdg) / "vantrel-dev-console";
    const char *home = std::getenv("HOME");
    // With HOME unset or empty the folder ends up below the current directory.
    return std::filesystem::path(home && *home ? home : ".") / ".local" / "share" / "vantrel-dev-console";
}

} // namespace vantrel::devconsole
