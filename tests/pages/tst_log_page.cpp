// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "accessible_tree.h"
#include "agent_service_probe.h"
#include "await_task.h"
#include "page_window.h"
#include "screenshots.h"
#include "scripted_agent.h"
#include "temporary_home.h"
#include "user_input.h"

#include "agent/agent_service.h"
#include "common/json.h"
#include "pages/log_page_state.h"

#include <QAccessible>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <memory>

namespace {

using AccessibleTree::presents;

// Stored under "node_id" by init(), which then checks that the loaded service reports the same id.
const QString nodeId = QStringLiteral("6f1c2a9e-3b7d-4c55-9a1e-2d8b7c4e0f13");

// Covers the numbers first to first + count - 1, so numberedLines(20, 1).first() equals the entry
// at index 20 of numberedLines(0, 1000). A test can name an expected line this way without keeping
// the lists it delivered.
QStringList numberedLines(int first, int count)
{
    QStringList lines;
    for (int i = first; i < first + count; ++i)
        lines << QStringLiteral("2026-12-15 10:00:00 第 %1 行 heartbeat ok").arg(i);
    return lines;
}

}

// The agent log screen offscreen, over the scriptable agent core: the lines the
// service keeps, scrolling by the view's own flickable, copy and export.
class TestLogPage : public QObject
{
    Q_OBJECT

    ScriptedAgent _agent;
    PageWindow _shown;
    // Total of lines delivered in the current test, sent as the "offset" of each GetLogs answer.
    // It keeps growing past the cap of the document: after batches of 200, 5 and 900 it is 1105
    // while 1000 blocks remain.
    qint64 _offset = 0;

    QQuickWindow *window() const { return _shown.window(); }
    QQuickItem *page() const { return _shown.page(); }
    QQuickItem *item(const char *name) const { return UserInput::findItem(window(), QString::fromLatin1(name)); }
    // Reads the state off the loaded page, so it needs show() first; document() and topLine()
    // depend on it in the same way.
    LogPageState *state() const { return page()->property("state").value<LogPageState *>(); }
    QObject *scroller() const { return item("logScroller"); }
    qreal contentY() const { return scroller()->property("contentY").toReal(); }
    // The contentY at which the end of the text meets the lower edge of the view. It is zero or
    // less while the text fits, so a scrolling test has to deliver more lines than the view can
    // hold.
    qreal bottom() const
    {
        return scroller()->property("contentHeight").toReal() - scroller()->property("height").toReal();
    }
    QTextDocument *document() const { return state()->document()->textDocument(); }
    // A missing or hidden toast gives an empty string, which lets QTRY_COMPARE poll this before
    // the toast appears.
    QString toastText() const
    {
        QQuickItem *text = item("toastText");
        return text && text->isVisible() ? text->property("text").toString() : QString();
    }
    // The line at the top of what the user sees.
    QString topLine() const
    {
        // positionAt() takes coordinates of the text item, while contentY counts in those of the
        // flickable's content, hence the mapping. The extra pixel puts the point inside the top
        // line and not on its edge.
        QQuickItem *text = item("logText");
        const QPointF inText
            = text->mapFromItem(scroller()->property("contentItem").value<QQuickItem *>(), QPointF(20, contentY() + 1));
        // Stays -1 if the call fails; findBlock() then gives an invalid block with an empty text,
        // which staysWithTheLinesTheUserReads() rules out before it compares.
        int position = -1;
        QMetaObject::invokeMethod(
            text, "positionAt", Q_RETURN_ARG(int, position), Q_ARG(qreal, inText.x()), Q_ARG(qreal, inText.y()));
        return document()->findBlock(position).text();
    }

    static QByteArray readFile(const QString &path)
    {
        // The placeholder keeps an unreadable file apart from an empty one and shows up in the
        // output of a failed comparison.
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(cannot read)");
    }

    // The export button, and the save dialog accepted as it offers.
    void exportThroughTheDialog()
    {
        // Looked up through the object tree and not with item(), because a file dialog is no
        // QQuickItem.
        QObject *dialog = page()->findChild<QObject *>(QStringLiteral("exportDialog"));
        QVERIFY(dialog);
        CLICK_ITEM(window(), "exportButton");
        QTRY_VERIFY(dialog->property("visible").toBool());
        // Accepting by name leaves the proposed folder and file name as they are, so callers can
        // predict the path that is written.
        QMetaObject::invokeMethod(dialog, "accept");
        QTRY_VERIFY(!dialog->property("visible").toBool());
    }

    QObject *replaceDialog() const { return page()->findChild<QObject *>(QStringLiteral("replaceDialog")); }
    // Returns an empty string for a hidden item as well, so a match with a non-empty text also
    // proves that the text is on screen.
    QString shownText(const char *name) const
    {
        QQuickItem *text = item(name);
        return text && text->isVisible() ? text->property("text").toString() : QString();
    }

    void show()
    {
        // load() hands back the reason of a failure, empty when it worked. The page receives a
        // plain pointer to the service, so the service has to outlive the page.
        const QString why = _shown.load(
            QStringLiteral("LogPage.qml"), { { "agentService", QVariant::fromValue(_agent.service.get()) } });
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }

    // One log poll of the service that brings these lines.
    void deliver(const QStringList &lines)
    {
        // Raised before the answer is built, so the offset stands just past the last line
        // delivered: 200 after a first batch of 200, then 205 after five more.
        _offset += lines.size();
        Json logs = Json::array();
        for (const QString &line : lines)
            logs.push_back(line.toStdString());
        // The answer has to be in place before the poll below asks for it.
        _agent.core.setAnswer(
            "GetLogs", QByteArray::fromStdString(Json { { "logs", logs }, { "offset", _offset } }.dump()));
        // Polled by hand, so the test decides when lines arrive.
        AgentServiceProbe::pollLogs(*_agent.service);
        // The view settles its geometry after the text changed.
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void init()
    {
        // Starts again from zero, in step with the service that is loaded anew for this test.
        _offset = 0;
        _agent.reset(QString());
        // The id has to be in the preferences before the service loads; the last check here shows
        // that it was picked up.
        _agent.platform->preferences->values.insert(QStringLiteral("node_id"), nodeId);
        QVERIFY(_agent.loadService());
        QCOMPARE(_agent.service->nodeId(), nodeId);
    }
    void cleanup()
    {
        // The page goes first, since it still holds the pointer to the service that show() gave
        // it.
        _shown.reset();
        _agent.unload();
    }

    void emptyUntilLinesArrive()
    {
        show();
        QVERIFY(item("emptyText")->isVisible());
        QVERIFY(!item("logText")->isVisible());
        // whyNotClickable() gives the reason as text, or an empty string for a control that can be
        // clicked. Comparing the whole reason tells a disabled button from a hidden one.
        QCOMPARE(UserInput::whyNotClickable(window(), QStringLiteral("copyButton")),
            QStringLiteral("'copyButton' is disabled"));
        QCOMPARE(UserInput::whyNotClickable(window(), QStringLiteral("exportButton")),
            QStringLiteral("'exportButton' is disabled"));

        deliver({ QStringLiteral("代理已启动"), QStringLiteral("connected") });
        QVERIFY(!item("emptyText")->isVisible());
        QVERIFY(item("logText")->isVisible());
        // The lines are joined by single newlines with none after the last, unlike the exported
        // file, which ends in one.
        QCOMPARE(item("logText")->property("text").toString(), QStringLiteral("代理已启动\nconnected"));
        QCOMPARE(UserInput::whyNotClickable(window(), QStringLiteral("exportButton")), QString());
    }

    // Lines the service kept before the screen opened are there at once.
    void showsWhatTheServiceAlreadyKeeps()
    {
        deliver(numberedLines(0, 3));
        show();
        // One block for each line; a newline after the last line would show up here as a fourth,
        // empty block.
        QCOMPARE(document()->blockCount(), 3);
        QCOMPARE(document()->lastBlock().text(), numberedLines(2, 1).first());
    }

    void followsNewLinesAtTheEnd()
    {
        show();
        deliver(numberedLines(0, 200));
        // Makes sure that there is something to scroll, as the comparisons with bottom() would
        // mean little for a text that fits the view.
        QVERIFY(bottom() > 0);
        QCOMPARE(contentY(), bottom());
        deliver(numberedLines(200, 5));
        QCOMPARE(contentY(), bottom());
        // Also once the service lets old lines go.
        deliver(numberedLines(205, 900));
        // 200 + 5 + 900 lines make 1105, so the 105 oldest, numbers 0 to 104, have been dropped.
        QCOMPARE(document()->blockCount(), 1000);
        QCOMPARE(contentY(), bottom());
        // The document is full by now, so three lines come in as three go out and the block count
        // no longer tells that anything arrived. The check of the last block does.
        deliver(numberedLines(1105, 3));
        QCOMPARE(contentY(), bottom());
        QCOMPARE(document()->lastBlock().text(), numberedLines(1107, 1).first());
    }

    void staysWithTheLinesTheUserReads()
    {
        show();
        // Fills the document exactly to its cap, so the next batch is the first to push lines out.
        deliver(numberedLines(0, 1000));
        // Halfway up is away from the end, where the view would follow new lines.
        scroller()->setProperty("contentY", bottom() / 2);
        const QString reading = topLine();
        const qreal readingAt = contentY();
        // Two empty strings would compare equal further down, so the line has to be a real one.
        QVERIFY(!reading.isEmpty());

        // Under the cap nothing moves; over it, the text above shrinks and the
        // view goes up with it, keeping the same line at its top.
        deliver(numberedLines(1000, 20));
        QCOMPARE(document()->blockCount(), 1000);
        // Twenty lines over the cap remove numbers 0 to 19, which leaves number 20 at the start.
        QCOMPARE(document()->firstBlock().text(), numberedLines(20, 1).first());
        QVERIFY(contentY() < readingAt);
        QCOMPARE(topLine(), reading);
    }

    void copiesSelectionOrEverything()
    {
        show();
        deliver({ QStringLiteral("第一行"), QStringLiteral("second line"), QStringLiteral("第三行") });
        // Emptied first, so that the text found later can only come from the button.
        QGuiApplication::clipboard()->clear();

        // Nothing selected: every line.
        CLICK_ITEM(window(), "copyButton");
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("第一行\nsecond line\n第三行"));
        QTRY_COMPARE(toastText(), QStringLiteral("已复制到剪贴板"));

        // The first two lines selected with the keyboard.
        CLICK_ITEM(window(), "logText");
        QVERIFY(item("logText")->hasActiveFocus());
        // Ctrl+Home puts the cursor at the very start, Shift+Down extends the selection into the
        // second line and Shift+End to the end of it. The newline after that line stays out of the
        // selection.
        QTest::keyClick(window(), Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(window(), Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(window(), Qt::Key_End, Qt::ShiftModifier);
        // Pressing the button must not drop the selection made in the text, or all three lines
        // would be copied again.
        CLICK_ITEM(window(), "copyButton");
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("第一行\nsecond line"));

        // The text's own shortcut copies the selection too.
        CLICK_ITEM(window(), "logText");
        QTest::keyClick(window(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window(), Qt::Key_C, Qt::ControlModifier);
        // A selection taken from a text document can separate its lines with U+2029, so the
        // separator is turned into a newline before comparing.
        QCOMPARE(QGuiApplication::clipboard()->text().replace(QChar::ParagraphSeparator, u'\n'),
            QStringLiteral("第一行\nsecond line\n第三行"));
    }

    void exportsExactBytes()
    {
        show();
        deliver({ QStringLiteral("代理已启动"), QStringLiteral("plain ASCII"), QStringLiteral("emoji 🚀 ü") });
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("vantrel-agent-log.txt"));
        QFile previous(path);
        QVERIFY(previous.open(QIODevice::WriteOnly));
        // Longer than the new export on purpose: writing over it without truncating would leave
        // its tail behind.
        previous.write("an older export, longer than the new one ...............................\n");
        previous.close();

        // Both dialogs are bypassed. As the file exists, exportTo() merely raises the question,
        // and replaceExisting() answers it with yes.
        state()->exportTo(QUrl::fromLocalFile(path));
        state()->replaceExisting();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // UTF-8 without a byte order mark, and a newline after each line, the last included. The
        // file is read without waiting, so the write has to be complete when replaceExisting()
        // returns.
        QCOMPARE(file.readAll(), QByteArray("代理已启动\nplain ASCII\nemoji 🚀 ü\n"));
        QTRY_COMPARE(toastText(), QStringLiteral("已导出到 ") + path);
    }

    // Qt Quick's own save dialog names a file that is there without a word: the
    // page asks before replacing it, and writes nothing unless told to.
    void replacingAFileAsksFirst()
    {
        QTemporaryDir home;
        // Makes the temporary folder the one that the dialog proposes. The result is kept in a
        // local until the test ends and, being declared later, is destroyed before the folder.
        const auto restore = temporaryHome(home);
        // The same name as the dialog proposes, so that accepting it runs into this file.
        const QString path = home.filePath(QStringLiteral("vantrel-agent-log.txt"));
        const QByteArray mine = "a file of the user's own, longer than the log ..............................\n";
        QFile previous(path);
        QVERIFY(previous.open(QIODevice::WriteOnly));
        previous.write(mine);
        previous.close();
        show();
        deliver({ QStringLiteral("代理已启动"), QStringLiteral("connected") });

        exportThroughTheDialog();
        QTRY_VERIFY(replaceDialog()->property("visible").toBool());
        QCOMPARE(shownText("replaceDialogTitle"), QStringLiteral("文件已存在"));
        QCOMPARE(shownText("replaceDialogText"), QStringLiteral("要替换“vantrel-agent-log.txt”吗？"));
        // Read while the question is still open: asking alone must not touch the file.
        QCOMPARE(readFile(path), mine);

        CLICK_ITEM(window(), "keepFileButton");
        QTRY_VERIFY(!replaceDialog()->property("visible").toBool());
        QCOMPARE(readFile(path), mine);
        // The question is gone with its answer.
        state()->replaceExisting();
        // After "keep" no export is pending, so a late call to replace has nothing to write.
        QCOMPARE(readFile(path), mine);

        // Declining once must not settle later exports: the same offer has to bring the question
        // up again.
        exportThroughTheDialog();
        QTRY_VERIFY(replaceDialog()->property("visible").toBool());
        QCOMPARE(readFile(path), mine);
        CLICK_ITEM(window(), "replaceFileButton");
        QTRY_VERIFY(!replaceDialog()->property("visible").toBool());
        // The new text is shorter than the old one, so an exact match also shows that nothing of
        // the old file is left.
        QCOMPARE(readFile(path), QByteArray("代理已启动\nconnected\n"));
        QTRY_COMPARE(toastText(), QStringLiteral("已导出到 ") + path);
    }

    void exportFailureWritesNothing()
    {
        show();
        deliver({ QStringLiteral("line") });
        QTemporaryDir dir;
        // A folder that is a file: no user, not even root, can write into it.
        QFile blocker(dir.filePath(QStringLiteral("blocked")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString path = dir.filePath(QStringLiteral("blocked/log.txt"));
        state()->exportTo(QUrl::fromLocalFile(path));
        QTRY_COMPARE(toastText(), QStringLiteral("导出失败: 无法写入 ") + path);
        // Just the blocking file is there, so the failed export left no partial or temporary file
        // beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
            QStringList { QStringLiteral("blocked") });
        QCOMPARE(window()->findChild<QObject *>(QStringLiteral("toast"))->property("variant").toString(),
            QStringLiteral("error"));
    }

    // The platform's own dialog, which the test cannot drive offscreen: a save dialog.
    // The button opens a save dialog on a file of the user's own, and accepting it
    // as offered exports there: a bare file name would come back without a folder.
    // A file that is not there yet is written without a question.
    void exportGoesThroughTheSaveDialog()
    {
        QTemporaryDir home;
        const auto restore = temporaryHome(home);

        show();
        deliver({ QStringLiteral("line") });
        QObject *dialog = page()->findChild<QObject *>(QStringLiteral("exportDialog"));
        QVERIFY(dialog);
        QCOMPARE(dialog->property("fileMode").toInt(), 2); // FileDialog.SaveFile
        // The page asks before replacing: a native dialog must not ask as well.
        QCOMPARE(dialog->property("options").toInt() & 0x4, 0x4); // FileDialog.DontConfirmOverwrite
        CLICK_ITEM(window(), "exportButton");
        QTRY_VERIFY(dialog->property("visible").toBool());
        const QString offered = home.filePath(QStringLiteral("vantrel-agent-log.txt"));
        QCOMPARE(dialog->property("selectedFile").toUrl(), QUrl::fromLocalFile(offered));

        QMetaObject::invokeMethod(dialog, "accept");
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QFile file(offered);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("line\n"));
        // Checked after the file was written, when a question would already have come up.
        QVERIFY(!replaceDialog()->property("visible").toBool());
    }

    // A whole run with a recognisable token: the token reaches the agent core, and
    // nothing of it reaches the screen's lines or the exported file.
    void tokenNeverInTheLog()
    {
        const QString token = QStringLiteral("TOKEN-4d1e8b2f97");
        _agent.platform->credentials->values.insert(QStringLiteral("token"), token);
        // The token is stored first and the reload awaited, so that start() below works with a
        // configuration that holds it.
        awaitTask(_agent.service->reloadConfig());
        QCOMPARE(_agent.service->config().token, token);
        show();
        _agent.core.setAnswer("StartAgent", R"({"status":"started"})");
        QVERIFY(awaitTask(_agent.service->start()).contains("status"));
        // Without this check the test would prove little: a token that never reached the core
        // could not turn up in the log either.
        QVERIFY(_agent.core.lastConfig().contains(token.toUtf8()));
        deliver({ QStringLiteral("agent started"), QStringLiteral("heartbeat ok"), QStringLiteral("connected") });
        _agent.service->stop();

        // Exactly the three delivered lines, so starting and stopping added none of their own.
        QCOMPARE(document()->blockCount(), 3);
        QVERIFY(!document()->toPlainText().contains(token));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("log.txt"));
        state()->exportTo(QUrl::fromLocalFile(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray exported = file.readAll();
        // Shows that the export has content, since an empty file would pass the next check too.
        QVERIFY(exported.contains("heartbeat ok"));
        QVERIFY(!exported.contains(token.toUtf8()));
    }

    void controlsHaveAccessibleRoleAndName()
    {
        show();
        deliver({ QStringLiteral("line") });
        QVERIFY(presents(item("logBackButton"), QAccessible::Button, QStringLiteral("返回")));
        QVERIFY(presents(item("copyButton"), QAccessible::Button, QStringLiteral("复制")));
        QVERIFY(presents(item("exportButton"), QAccessible::Button, QStringLiteral("导出")));
        QVERIFY(presents(item("logText"), QAccessible::EditableText, QStringLiteral("运行日志")));
        QAccessibleInterface *text = QAccessible::queryAccessibleInterface(item("logText"));
        // The role is that of an editable text, so the state has to tell a screen reader that the
        // log cannot be changed.
        QVERIFY(text->state().readOnly);
    }

    void screenshots_data() { Screenshots::addAppearances(); }
    void screenshots()
    {
        if (!Screenshots::wanted())
            QSKIP("VANTREL_SCREENSHOT_DIR is not set");
        QFETCH(bool, dark);
        // Sets the appearance before the page loads and returns the suffix that keeps the picture
        // files of the two appearances apart.
        const QString suffix = Screenshots::useAppearance(dark);
        show();
        QVERIFY(Screenshots::save(window(), QStringLiteral("log-page-empty") + suffix));
        deliver({ QStringLiteral("2026-12-15 10:00:00 代理已启动"),
            QStringLiteral("2026-12-15 10:00:01 正在连接 http://127.0.0.1:8787"),
            QStringLiteral("2026-12-15 10:00:02 心跳成功，已连接") });
        QVERIFY(Screenshots::save(window(), QStringLiteral("log-page") + suffix));
        // With the three lines above this makes 1000, which fills the document to its cap without
        // dropping a line.
        deliver(numberedLines(3, 997));
        scroller()->setProperty("contentY", bottom() / 2);
        QVERIFY(Screenshots::save(window(), QStringLiteral("log-page-scrolled") + suffix));
        // Puts the light appearance back, so that the dark one does not outlast this row.
        Screenshots::setDark(false);
    }
};

QTEST_MAIN(TestLogPage)
#include "tst_log_page.moc"
