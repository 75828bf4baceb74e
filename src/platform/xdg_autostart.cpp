// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "platform/xdg_autostart.h"

#include "platform/startup_entry_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QStandardPaths>

namespace {

const QString entryName = QStringLiteral("com.vantrel.Vantrel.desktop");
const QString hiddenArgument = QStringLiteral("--hidden");

// The keys of the [Desktop Entry] group, values as written (escapes kept).
QHash<QString, QString> desktopEntryKeys(const QByteArray &contents)
{
    QHash<QString, QString> keys;
    bool inGroup = false;
    for (const QByteArray &rawLine : contents.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            inGroup = line == QLatin1StringView("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (inGroup && equals > 0)
            keys.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return keys;
}

// One argument of Exec: in double quotes, with the characters that quoting
// reserves escaped, then the string value's own escape of the backslash; a
// percent sign is doubled so it is not taken for a field code.
QString quotedArgument(const QString &argument)
{
    QString quoted;
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    quoted.replace(u'%', QStringLiteral("%%"));
    return u'"' + quoted + u'"';
}

}

XdgAutostart::XdgAutostart()
    : XdgAutostart(
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart"),
        QCoreApplication::applicationFilePath())
{ }

XdgAutostart::XdgAutostart(QString folder, QString executable)
    : _folder(std::move(folder))
    , _executable(std::move(executable))
{ }

bool XdgAutostart::isEnabled() const
{
    const std::optional<QByteArray> contents = StartupEntryFile::read(_entryPath());
    if (!contents)
        return false;
    const QHash<QString, QString> keys = desktopEntryKeys(*contents);
    return keys.value(QStringLiteral("Type")) == QLatin1StringView("Application")
        && keys.value(QStringLiteral("Exec")) == _command()
        && keys.value(QStringLiteral("Hidden")) != QLatin1StringView("true")
        && keys.value(QStringLiteral("X-GNOME-Autostart-enabled")) != QLatin1StringView("false");
}

void XdgAutostart::setEnabled(bool enabled)
{
    if (enabled)
        StartupEntryFile::write(_entryPath(), _entry());
    else if (isEnabled())
        StartupEntryFile::remove(_entryPath());
}

QString XdgAutostart::_entryPath() const
{
    return QDir(_folder).filePath(entryName);
}

QByteArray XdgAutostart::_entry() const
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Vantrel\n"
                          "Comment=登录时在托盘中启动 Vantrel\n"
                          "Exec=%1\n"
                          "Icon=com.vantrel.Vantrel\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(_command())
        .toUtf8();
}

QString XdgAutostart::_command() const
{
    return quotedArgument(_executable) + u' ' + hiddenArgument;
}
