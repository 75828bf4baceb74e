// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "platform/xdg_autostart.h"

#include "platform/startup_entry_file.h"
#include "platform/store_error.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QStandardPaths>

#include <algorithm>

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
// reserves escaped; a percent sign is doubled so it is not taken for a field code.
QString quotedArgument(const QString &argument)
{
    QString quoted;
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    quoted.replace(u'%', QStringLiteral("%%"));
    return u'"' + quoted + u'"';
}

// A value as a string of a desktop entry: a line break or a tab in it would end
// the line or read as white space, so these and the backslash are escaped.
QString escapedString(const QString &value)
{
    QString escaped;
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'\\':
            escaped += QStringLiteral("\\\\");
            break;
        case u'\n':
            escaped += QStringLiteral("\\n");
            break;
        case u'\t':
            escaped += QStringLiteral("\\t");
            break;
        case u'\r':
            escaped += QStringLiteral("\\r");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// Other control characters have no escape in a desktop entry.
bool hasUnwritableCharacter(const QString &path)
{
    return std::any_of(path.cbegin(), path.cend(),
        [](QChar c) { return c.category() == QChar::Other_Control && c != u'\n' && c != u'\t' && c != u'\r'; });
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
    if (enabled && hasUnwritableCharacter(_executable))
        throw StoreError(QStringLiteral("无法设置开机启动：程序路径中含有控制字符，请把 Vantrel 移到普通路径下再试"));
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
    return escapedString(quotedArgument(_executable) + u' ' + hiddenArgument);
}
