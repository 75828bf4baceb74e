// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "platform/launch_agent.h"

#include "platform/startup_entry_file.h"

#include <QCoreApplication>
#include <QDir>

// Keeps the login registration as one plist file and no separate flag: the state is found by
// comparing the file with what _plist() builds for the running executable.
LaunchAgent::LaunchAgent()
    : _path(QDir::homePath() + QStringLiteral("/Library/LaunchAgents/com.vantrel.Vantrel.plist"))
    , _executable(QCoreApplication::applicationFilePath())
{ }

bool LaunchAgent::isEnabled() const
{
    // After the app moves, the old file names another path, so this reads false.
    return StartupEntryFile::read(_path) == _plist();
}

void LaunchAgent::setEnabled(bool enabled)
{
    // Disabling leaves a file alone unless it matches exactly, so a hand-edited entry survives.
    if (enabled)
        StartupEntryFile::write(_path, _plist());
    else if (isEnabled())
        StartupEntryFile::remove(_path);
}

QByteArray LaunchAgent::_plist() const
{
    // The path lands inside XML, where a bare & would make the plist malformed.
    return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>Label</key>
	<string>com.vantrel.Vantrel</string>
	<key>ProgramArguments</key>
	<array>
		<string>%1</string>
		<string>--hidden</string>
	</array>
	<key>RunAtLoad</key>
	<true/>
	<key>ProcessType</key>
	<string>Interactive</string>
</dict>
</plist>
)")
        .arg(_executable.toHtmlEscaped())
        .toUtf8();
}
