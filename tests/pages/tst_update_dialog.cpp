// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "accessible_tree.h"
#include "fake_stores.h"
#include "user_input.h"

#include "console/update_info.h"
#include "platform/platform_services.h"

#include <QAccessible>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <memory>

namespace {

using AccessibleTree::presents;

// Runs the update dialog in a real QML window and checks what a user can see, click and reach
// through accessibility. The scene text below becomes a new window for every test; offer() hands
// the dialog an UpdateInfo and waits until it is open and laid out, and the test then reads
// properties by item name or clicks. Instead of launching a browser, a recording opener notes each
// address together with the dialog's visibility at that moment, which is how the close-before-open
// order is checked. The opener therefore needs its dialog pointer set before any download is
// triggered.
const QByteArray scene = R"(
import QtQuick
import Vantrel

Window {
    width: 420; height: 720; visible: true
    property alias dialog: updateDialog
    UpdateDialog { id: updateDialog }
}
)";

// Remembers, for each address it is asked to open, whether the dialog was still
// showing at that moment.
class RecordingUrlOpener : public UrlOpener
{
public:
    // Not owned, and dereferenced by open(), so init() must set it before anything can open an
    // address.
    QObject *dialog = nullptr;
    QList<QUrl> opened;
    // Grows in step with opened: entry i tells whether the dialog was visible when address i was
    // requested.
    QList<bool> dialogVisibleAtOpen;

    bool open(const QUrl &url) override
    {
        opened << url;
        dialogVisibleAtOpen << dialog->property("visible").toBool();
        return true;
    }
};

// The baseline offer: 1.0.0 is shown as the current version and 1.1.0 as the latest. Tests change
// single fields of a copy.
UpdateInfo newerVersion()
{
    return { QStringLiteral("1.0.0"), QStringLiteral("1.1.0"), true,
        QStringLiteral("https://download.example.com/app/vantrel-linux-x86_64.deb") };
}

}

// The update dialog as a user meets it: its texts, its two buttons in order, and
// what each of them and the backdrop do.
class TestUpdateDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakePlatform> _platform;
    // Shared so that the test can still read the recordings after handing the opener to
    // PlatformServices.
    std::shared_ptr<RecordingUrlOpener> _opener;
    std::unique_ptr<QQmlEngine> _engine;
    std::unique_ptr<QQuickWindow> _window;
    // Belongs to the scene in _window and is looked up again for each test.
    QObject *_dialog = nullptr;

    QQuickItem *item(const char *name) const { return UserInput::findItem(_window.get(), QString::fromLatin1(name)); }

    void offer(const UpdateInfo &info)
    {
        // The method is found by name at run time, so a renamed or retyped offer() in the QML
        // compiles and fails only here.
        QVERIFY(QMetaObject::invokeMethod(_dialog, "offer", Q_ARG(UpdateInfo, info)));
        QTRY_VERIFY(_dialog->property("opened").toBool());
        // What a user sees: the dialog drawn, with its layout done.
        QVERIFY(QQuickTest::qWaitForPolish(_window.get()));
    }

private Q_SLOTS:
    // Qt Test calls this before every test function and every data row, so recordings start empty
    // and no dialog state carries over.
    void init()
    {
        _platform = std::make_unique<FakePlatform>();
        _opener = std::make_shared<RecordingUrlOpener>();
        PlatformServices::setUrlOpener(_opener);
        _engine = std::make_unique<QQmlEngine>();
        // Lets the scene's "import Vantrel" find a module compiled into the resources.
        _engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(_engine.get());
        component.setData(scene, QUrl(QStringLiteral("qrc:/update_dialog_scene.qml")));
        // The cast gives null when the QML fails to load or its root is not a window; the next
        // check then prints the component's errors.
        _window.reset(qobject_cast<QQuickWindow *>(component.create()));
        QVERIFY2(_window, qPrintable(component.errorString()));
        QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
        _dialog = _window->property("dialog").value<QObject *>();
        QVERIFY(_dialog);
        _opener->dialog = _dialog;
    }
    void cleanup()
    {
        // The window goes before the engine, since QML objects must not outlive the engine that
        // created them.
        _window.reset();
        _engine.reset();
        _platform.reset();
    }

    void showsBothVersionsAndButtonsInOrder()
    {
        offer(newerVersion());
        QCOMPARE(_dialog->property("title").toString(), QStringLiteral("发现新版本"));
        // A version that fits is shown whole, each on its line.
        QCOMPARE(item("updateDialogLine0")->property("text").toString(), QStringLiteral("最新版本: 1.1.0"));
        QCOMPARE(item("updateDialogLine1")->property("text").toString(), QStringLiteral("当前版本: 1.0.0"));
        for (const char *line : { "updateDialogLine0", "updateDialogLine1" }) {
            QVERIFY(item(line)->isVisible());
            QVERIFY(!item(line)->property("truncated").toBool());
            QCOMPARE(item(line)->property("lineCount").toInt(), 1);
        }
        // mapToScene({}) gives an item's top-left corner in window coordinates, where a smaller y
        // is higher up.
        QVERIFY(item("updateDialogLine0")->mapToScene({}).y() < item("updateDialogLine1")->mapToScene({}).y());
        // An empty answer means nothing stands in the way of a click.
        QCOMPARE(UserInput::whyNotClickable(_window.get(), QStringLiteral("updateLaterButton")), QString());
        QCOMPARE(UserInput::whyNotClickable(_window.get(), QStringLiteral("updateDownloadButton")), QString());
        QQuickItem *later = item("updateLaterButton");
        QQuickItem *download = item("updateDownloadButton");
        QCOMPARE(later->property("text").toString(), QStringLiteral("稍后"));
        QCOMPARE(later->property("variant").toString(), QStringLiteral("outline"));
        QCOMPARE(download->property("text").toString(), QStringLiteral("下载更新"));
        QCOMPARE(download->property("variant").toString(), QStringLiteral("primary"));
        // The right edge of one button may touch the left edge of the other but not pass it.
        QVERIFY(later->mapToScene({}).x() + later->width() <= download->mapToScene({}).x());
    }

    void laterClosesAndOpensNothing()
    {
        offer(newerVersion());
        CLICK_ITEM(_window.get(), "updateLaterButton");
        QTRY_VERIFY(!_dialog->property("visible").toBool());
        QVERIFY(_opener->opened.isEmpty());
    }

    void downloadClosesFirstThenOpensThePackage()
    {
        offer(newerVersion());
        CLICK_ITEM(_window.get(), "updateDownloadButton");
        // Checked without waiting, so the address has to be opened within the click itself. The
        // false entry below shows the dialog was already hidden by then.
        QCOMPARE(_opener->opened, QList<QUrl> { QUrl(newerVersion().downloadUrl) });
        QCOMPARE(_opener->dialogVisibleAtOpen, QList<bool> { false });
        QVERIFY(!_dialog->property("visible").toBool());
    }

    void backdropClickCloses()
    {
        offer(newerVersion());
        // Five pixels in from the left and bottom edges of the 420 by 720 window; the point must
        // stay outside the dialog if either is resized.
        QTest::mouseClick(_window.get(), Qt::LeftButton, {}, QPoint(5, 715));
        QTRY_VERIFY(!_dialog->property("visible").toBool());
        QVERIFY(_opener->opened.isEmpty());
    }

    void noDownloadButtonWithoutAddress()
    {
        UpdateInfo info = newerVersion();
        info.downloadUrl.clear();
        offer(info);
        QCOMPARE(UserInput::whyNotClickable(_window.get(), QStringLiteral("updateDownloadButton")),
            QStringLiteral("'updateDownloadButton' is hidden"));
        QCOMPARE(UserInput::whyNotClickable(_window.get(), QStringLiteral("updateLaterButton")), QString());
    }

    void offerShowsTheLatestInfo()
    {
        offer(newerVersion());
        CLICK_ITEM(_window.get(), "updateLaterButton");
        QTRY_VERIFY(!_dialog->property("visible").toBool());
        // The same dialog object is offered a second time, so both the text and the address must
        // be replaced. The final list also shows that the first address was never opened.
        offer({ QStringLiteral("1.0.0"), QStringLiteral("2.0.0"), true, QStringLiteral("https://d.example.com/p") });
        QCOMPARE(item("updateDialogLine0")->property("text").toString(), QStringLiteral("最新版本: 2.0.0"));
        CLICK_ITEM(_window.get(), "updateDownloadButton");
        QCOMPARE(_opener->opened, QList<QUrl> { QUrl(QStringLiteral("https://d.example.com/p")) });
    }

    // A server that answers every path with its index page publishes a whole page
    // as the version: the dialog keeps its size and both buttons in the window.
    void longVersionKeepsTheButtonsInTheWindow_data()
    {
        QTest::addColumn<QString>("latest");
        // 65536 digits with no space or newline where the text could wrap.
        QTest::newRow("64 KiB on one line") << QString(64 * 1024, u'7');
        QString page = QStringLiteral("<!DOCTYPE html>\n<html><body>\n");
        // Stops at the first size of 65536 or more: 29 characters of header plus 2730 rows of 24
        // make 65549. Its newlines would spread over many lines if they were not held to one.
        while (page.size() < 64 * 1024)
            page += QStringLiteral("<p>下载 Vantrel 的最新版本</p>\n");
        QTest::newRow("a web page") << page;
    }
    void longVersionKeepsTheButtonsInTheWindow()
    {
        QFETCH(QString, latest);
        UpdateInfo info = newerVersion();
        info.latestVersion = latest;
        // Measured before the offer, so a window that grew to fit the text would not hide an
        // overflow.
        const QRectF window(QPointF(0, 0), _window->size());
        const auto inWindow = [&](const char *name) {
            QQuickItem *shown = item(name);
            // Touching the window's edge still counts as inside, while an item of zero width or
            // height fails.
            return window.contains(shown->mapRectToScene(QRectF(0, 0, shown->width(), shown->height())));
        };

        offer(info);
        QVERIFY(inWindow("updateLaterButton"));
        QVERIFY(inWindow("updateDownloadButton"));
        // Elided on its one line, the whole text left to a screen reader.
        QQuickItem *line = item("updateDialogLine0");
        QVERIFY(line->property("truncated").toBool());
        QCOMPARE(line->property("lineCount").toInt(), 1);
        QVERIFY(inWindow("updateDialogLine0"));
        QCOMPARE(QAccessible::queryAccessibleInterface(line)->text(QAccessible::Name),
            QStringLiteral("最新版本: ") + latest);
        QCOMPARE(item("updateDialogLine1")->property("text").toString(), QStringLiteral("当前版本: 1.0.0"));
        QVERIFY(inWindow("updateDialogLine1"));

        CLICK_ITEM(_window.get(), "updateDownloadButton");
        QCOMPARE(_opener->opened, QList<QUrl> { QUrl(info.downloadUrl) });
        QTRY_VERIFY(!_dialog->property("visible").toBool());
        offer(info);
        CLICK_ITEM(_window.get(), "updateLaterButton");
        QTRY_VERIFY(!_dialog->property("visible").toBool());
        // Still one address after the second round: the dialog works again after a download, and
        // the later button adds nothing.
        QCOMPARE(_opener->opened.size(), 1);
    }

    void everyControlHasAnAccessibleRoleAndName()
    {
        offer(newerVersion());
        QVERIFY(presents(item("updateLaterButton"), QAccessible::Button, QStringLiteral("稍后")));
        QVERIFY(presents(item("updateDownloadButton"), QAccessible::Button, QStringLiteral("下载更新")));
        // Qt 6.4 reports a label's heading role as static text.
        QVERIFY(presents(item("updateDialogTitle"), QAccessible::StaticText, QStringLiteral("发现新版本")));
        QVERIFY(presents(item("updateDialogLine0"), QAccessible::StaticText, QStringLiteral("最新版本: 1.1.0")));
        QVERIFY(presents(item("updateDialogLine1"), QAccessible::StaticText, QStringLiteral("当前版本: 1.0.0")));

        // The download button works through its accessible press action too.
        QAccessibleInterface *download = QAccessible::queryAccessibleInterface(item("updateDownloadButton"));
        QVERIFY(download->actionInterface());
        // Presses without any mouse event, as assistive technology would, and must keep the same
        // order of closing first.
        download->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(_opener->opened.size(), 1);
        QCOMPARE(_opener->dialogVisibleAtOpen, QList<bool> { false });
    }
};

// Supplies a main() with a GUI application object, which the windows need.
QTEST_MAIN(TestUpdateDialog)
#include "tst_update_dialog.moc"
