// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "platform/store_error.h"
#include "platform/xdg_autostart.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

// Checks how XdgAutostart turns start at login on and off by writing and removing a desktop entry,
// and how it judges an entry it finds there. Tests either let setEnabled write the file or plant
// contents with writeFile, then check isEnabled and the file itself. Escaped paths are also
// decoded by execArguments, a reader separate from the class under test, so a mistake made alike
// in its writing and reading would still show.
class TestXdgAutostart : public QObject
{
    Q_OBJECT

    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The folder must exist already, as opening does not create it. A failed QVERIFY marks the
    // test failed but by default returns only from this helper.
    static void writeFile(const QString &path, const QByteArray &contents)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    // The arguments of an Exec value as a launcher reads them: the string's
    // escapes first, then the quoting, then the doubled percent sign.
    static QStringList execArguments(const QString &value)
    {
        QString unescaped;
        for (qsizetype i = 0; i < value.size(); ++i) {
            // A lone backslash at the very end is kept as it is, which also keeps the look at the
            // next character in range.
            if (value[i] != u'\\' || i + 1 == value.size()) {
                unescaped += value[i];
                continue;
            }
            const QChar next = value[++i];
            unescaped += next == u's' ? u' '
                : next == u'n'        ? u'\n'
                : next == u't'        ? u'\t'
                : next == u'r'        ? u'\r'
                                      : next;
        }
        QStringList arguments;
        QString argument;
        bool quoted = false;
        bool started = false;
        for (qsizetype i = 0; i < unescaped.size(); ++i) {
            const QChar c = unescaped[i];
            // Tested before the quote branch, so an escaped quote inside quotes joins the argument
            // instead of ending the quoting.
            if (quoted && c == u'\\' && i + 1 < unescaped.size()) {
                argument += unescaped[++i];
            } else if (c == u'"') {
                quoted = !quoted;
                // Marks an argument even when nothing is between the quotes, so "" counts as an
                // empty one.
                started = true;
            } else if (c == u' ' && !quoted) {
                if (started)
                    arguments << argument.replace(QStringLiteral("%%"), QStringLiteral("%"));
                argument.clear();
                started = false;
            } else {
                argument += c;
                started = true;
            }
        }
        if (started)
            arguments << argument.replace(QStringLiteral("%%"), QStringLiteral("%"));
        return arguments;
    }

    // Shared by all tests of the run and deleted with the test object; init clears just the entry,
    // so other files and the autostart folder stay.
    QTemporaryDir _config;
    QString _folder;
    QString _entry;

private Q_SLOTS:
    // Qt Test runs this before each test function and again for each data row, so no row sees the
    // entry of the one before.
    void init()
    {
        QVERIFY(_config.isValid());
        _folder = _config.filePath(QStringLiteral("autostart"));
        _entry = _config.filePath(QStringLiteral("autostart/com.vantrel.Vantrel.desktop"));
        QFile::remove(_entry);
    }

    void entryWrittenReadBackAndRemoved()
    {
        XdgAutostart startup(_folder, QStringLiteral("/opt/Vantrel 1/bin/vantrel"));
        QVERIFY(!startup.isEnabled());

        // In a full run the autostart folder does not exist yet at this point, so enabling has to
        // create it.
        startup.setEnabled(true);
        QVERIFY(startup.isEnabled());
        const QByteArray written = readFile(_entry);
        const QList<QByteArray> lines = written.split('\n');
        QCOMPARE(lines.first(), QByteArray("[Desktop Entry]"));
        QVERIFY(lines.contains("Type=Application"));
        QVERIFY(lines.contains("Name=Vantrel"));
        QVERIFY(lines.contains("Exec=\"/opt/Vantrel 1/bin/vantrel\" --hidden"));
        QVERIFY(lines.contains("X-GNOME-Autostart-enabled=true"));
        QVERIFY(written.endsWith('\n'));

        // Read back by a new instance, as the next start of the app does.
        QVERIFY(XdgAutostart(_folder, QStringLiteral("/opt/Vantrel 1/bin/vantrel")).isEnabled());

        startup.setEnabled(false);
        QVERIFY(!QFile::exists(_entry));
        QVERIFY(!startup.isEnabled());
        startup.setEnabled(false); // nothing left to remove is not a failure
    }

    void writtenEntryIsValid()
    {
        const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        if (validator.isEmpty())
            QSKIP("desktop-file-validate is not installed");
        XdgAutostart(_folder, QStringLiteral("/usr/bin/vantrel")).setEnabled(true);
        QProcess validate;
        validate.start(validator, { _entry });
        QVERIFY(validate.waitForFinished());
        const QByteArray output = validate.readAllStandardOutput() + validate.readAllStandardError();
        // Output fails the test even with exit code 0, so that warnings count too.
        QVERIFY2(validate.exitCode() == 0 && output.trimmed().isEmpty(), output.constData());
    }

    void execQuotesReservedCharacters_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QByteArray>("exec");
        QTest::newRow("plain") << "/usr/bin/vantrel" << QByteArray("Exec=\"/usr/bin/vantrel\" --hidden");
        QTest::newRow("quote, dollar, backtick")
            << "/home/a\"b/$x/`y`/vantrel" << QByteArray("Exec=\"/home/a\\\\\"b/\\\\$x/\\\\`y\\\\`/vantrel\" --hidden");
        // One backslash becomes two by the quoting and four by the string escape; the C++ literal
        // doubles these to eight.
        QTest::newRow("backslash") << "/home/a\\b/vantrel" << QByteArray("Exec=\"/home/a\\\\\\\\b/vantrel\" --hidden");
        QTest::newRow("percent") << "/home/100%/vantrel" << QByteArray("Exec=\"/home/100%%/vantrel\" --hidden");
        QTest::newRow("non-ASCII") << "/home/用户/vantrel" << QByteArray("Exec=\"/home/用户/vantrel\" --hidden");
        // A line break would end the Exec line and start one of the path's choosing.
        QTest::newRow("newline, tab, quote, space, percent, dollar")
            << "/opt/a b\nExec=/tmp/evil\t\"q\"/100%/$HOME/vantrel"
            << QByteArray("Exec=\"/opt/a b\\nExec=/tmp/evil\\t\\\\\"q\\\\\"/100%%/\\\\$HOME/vantrel\" --hidden");
        QTest::newRow("carriage return") << "/opt/a\r/vantrel" << QByteArray("Exec=\"/opt/a\\r/vantrel\" --hidden");
    }
    void execQuotesReservedCharacters()
    {
        QFETCH(QString, executable);
        QFETCH(QByteArray, exec);
        XdgAutostart startup(_folder, executable);
        startup.setEnabled(true);
        const QList<QByteArray> lines = readFile(_entry).split('\n');
        QVERIFY(lines.contains(exec));
        // Trimming first also catches an Exec line behind leading blanks; a path that broke the
        // line could make the count 2.
        const auto execLines = std::count_if(
            lines.cbegin(), lines.cend(), [](const QByteArray &line) { return line.trimmed().startsWith("Exec"); });
        QCOMPARE(execLines, 1);
        // Decodes the expected line, already found in the file, back to exactly two arguments: the
        // path as given and --hidden.
        QCOMPARE(execArguments(QString::fromUtf8(exec.mid(int(qstrlen("Exec="))))),
            QStringList({ executable, QStringLiteral("--hidden") }));
        QVERIFY(startup.isEnabled());
    }

    // No escape exists for them: refused with a reason the switch shows, no entry.
    void pathWithAnotherControlCharacterIsRefused()
    {
        XdgAutostart startup(_folder, QStringLiteral("/opt/a\x01b/vantrel"));
        // QFAIL returns from the test, so the check after the catch is reached only when
        // StoreError was thrown.
        try {
            startup.setEnabled(true);
            QFAIL("a path the entry cannot hold was registered");
        } catch (const StoreError &error) {
            QCOMPARE(QString::fromStdString(error.what()),
                QStringLiteral("无法设置开机启动：程序路径中含有控制字符，请把 Vantrel 移到普通路径下再试"));
        }
        QVERIFY(!QFile::exists(_entry));
    }

    void entryNotOursOrDisabledReadsOff_data()
    {
        QTest::addColumn<QByteArray>("contents");
        const QByteArray ours = "[Desktop Entry]\nType=Application\nName=Vantrel\nExec=\"/usr/bin/vantrel\" --hidden\n";
        QTest::newRow("another program") << QByteArray(
            "[Desktop Entry]\nType=Application\nName=Vantrel\nExec=\"/usr/bin/other\" --hidden\n");
        QTest::newRow("without --hidden")
            << QByteArray("[Desktop Entry]\nType=Application\nName=Vantrel\nExec=\"/usr/bin/vantrel\"\n");
        QTest::newRow("hidden by hand") << ours + "Hidden=true\n";
        QTest::newRow("disabled in GNOME") << ours + "X-GNOME-Autostart-enabled=false\n";
        QTest::newRow("other group") << QByteArray(
            "[Desktop Action x]\nType=Application\nExec=\"/usr/bin/vantrel\" --hidden\n");
        // The length is explicit because the contents begin with a zero byte, where a plain C
        // string would end: two bytes, a space and seven letters make 10.
        QTest::newRow("not a desktop entry") << QByteArray("\x00\xff garbage", 10);
    }
    void entryNotOursOrDisabledReadsOff()
    {
        QFETCH(QByteArray, contents);
        QVERIFY(QDir().mkpath(_folder));
        writeFile(_entry, contents);
        XdgAutostart startup(_folder, QStringLiteral("/usr/bin/vantrel"));
        QVERIFY(!startup.isEnabled());
        // Turning off what is already off leaves the user's own entry alone.
        startup.setEnabled(false);
        QCOMPARE(readFile(_entry), contents);
    }

    void handEditedEntryStillCounts()
    {
        QVERIFY(QDir().mkpath(_folder));
        // Covers a comment before the group, a localised name, blanks around the equals sign and
        // an explicit Hidden=false. The Hidden=true belongs to another group and must not switch
        // the entry off.
        writeFile(_entry,
            "# mine\n[Desktop Entry]\nName[zh_CN]=Vantrel\nType = Application\nExec=\"/usr/bin/vantrel\" --hidden\n"
            "Hidden=false\n\n[Desktop Action quit]\nHidden=true\n");
        QVERIFY(XdgAutostart(_folder, QStringLiteral("/usr/bin/vantrel")).isEnabled());
    }

    void unwritableFolderFails()
    {
        // A folder that is a file: no user, not even root, can create the entry in it.
        writeFile(_config.filePath(QStringLiteral("blocked")), "x");
        XdgAutostart startup(_config.filePath(QStringLiteral("blocked/autostart")), QStringLiteral("/usr/bin/vantrel"));
        try {
            startup.setEnabled(true);
            QFAIL("an entry that cannot be written was reported as written");
        } catch (const StoreError &error) {
            // Only the start of the message is fixed; what follows the colon is left open.
            QVERIFY2(
                QString::fromStdString(error.what()).startsWith(QStringLiteral("无法写入开机启动项：")), error.what());
        }
        QVERIFY(!startup.isEnabled());
    }

    void defaultFolderFollowsXdgConfigHome()
    {
        // Set before the instance without arguments is made, whose folder follows the environment
        // and whose executable is the running program. The variable stays set afterwards.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(_config.path()));
        XdgAutostart startup;
        startup.setEnabled(true);
        QVERIFY(QFile::exists(_entry));
        // Looks for the path unescaped, so it relies on the test program's own path holding
        // nothing that escaping changes, such as a percent sign.
        QVERIFY(readFile(_entry).contains(QFile::encodeName(QCoreApplication::applicationFilePath())));
        startup.setEnabled(false);
        QVERIFY(!QFile::exists(_entry));
    }
};

QTEST_GUILESS_MAIN(TestXdgAutostart)
#include "tst_xdg_autostart.moc"
