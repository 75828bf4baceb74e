// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "user_input.h"

#include "ui/svg_image.h"

#include <QAccessible>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <memory>

namespace {

// A window with one of each kit control that a test drives.
const QByteArray scene = R"(
import QtQuick
import Vantrel

Window {
    id: win
    width: 400; height: 400; visible: true
    property int clicks: 0
    KitButton { objectName: "button"; x: 20; y: 20; text: "保存"; onClicked: win.clicks++ }
    KitButton { objectName: "disabledButton"; x: 20; y: 70; text: "删除"; variant: "destructive"; enabled: false
                onClicked: win.clicks++ }
    KitButton { objectName: "openDialog"; x: 20; y: 120; text: "打开"; onClicked: dialog.open() }
    KitDialog { id: dialog; objectName: "dialog"; title: "确认"; text: "<b>不是富文本</b>"
                KitButton { objectName: "dialogOk"; text: "好"; onClicked: dialog.close() } }
    KitToast { id: toast; objectName: "toast"; duration: 20 }
    CentredFlow {
        objectName: "flow"; x: 0; y: 200; width: 200; spacing: 8
        Repeater {
            model: 3
            Rectangle { required property int index; objectName: "flowItem" + index; width: 80; height: 20 + index * 4 }
        }
        Rectangle { objectName: "flowHidden"; width: 80; height: 20; visible: false }
    }
    function toastError(text) { toast.show(text, "error") }
}
)";

}

// Each test gets its own engine and window, so the click counter starts at 0 every time. The
// enabled and the disabled button both add to that counter, which is how a press that should have
// been ignored would show.
class TestKit : public QObject
{
    Q_OBJECT

    std::unique_ptr<QQmlEngine> _engine;
    // Declared after the engine, so that it is also destroyed first when the members go.
    std::unique_ptr<QQuickWindow> _window;

private Q_SLOTS:
    void init()
    {
        // Uses the application library, so that the linker keeps it and its QML
        // module is there to import.
        QVERIFY(SvgImage::staticMetaObject.className());
        _engine = std::make_unique<QQmlEngine>();
        // Lets the scene's "import Vantrel" resolve to the module held in the resources.
        _engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(_engine.get());
        component.setData(scene, QUrl(QStringLiteral("qrc:/kit_scene.qml")));
        // The cast gives null when creation fails, and the next check then prints the component's
        // error text.
        _window.reset(qobject_cast<QQuickWindow *>(component.create()));
        QVERIFY2(_window, qPrintable(component.errorString()));
        QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    }
    void cleanup()
    {
        // The window goes first, because its QML objects still depend on the engine that made
        // them.
        _window.reset();
        _engine.reset();
    }

    void disabledButtonTakesNeitherClickNorAccessiblePress()
    {
        // The helper answers with the reason as text, so the exact cause is compared and not just
        // the refusal.
        QCOMPARE(UserInput::whyNotClickable(_window.get(), QStringLiteral("disabledButton")),
            QStringLiteral("'disabledButton' is disabled"));
        QAccessibleInterface *button = QAccessible::queryAccessibleInterface(
            UserInput::findItem(_window.get(), QStringLiteral("disabledButton")));
        QVERIFY(button && button->actionInterface());
        QCOMPARE(button->role(), QAccessible::Button);
        QCOMPARE(button->text(QAccessible::Name), QStringLiteral("删除"));
        // An accessible press does not go through the mouse path, so the disabled state has to
        // hold here separately.
        button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(_window->property("clicks").toInt(), 0);

        // The same action on the enabled button must count, which shows that the 0 above comes
        // from the disabled state and not from an action that does nothing.
        QAccessibleInterface *enabled
            = QAccessible::queryAccessibleInterface(UserInput::findItem(_window.get(), QStringLiteral("button")));
        enabled->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(_window->property("clicks").toInt(), 1);
    }

    void dialogClosesOnClickOutside()
    {
        QObject *dialog = _window->findChild<QObject *>(QStringLiteral("dialog"));
        QCOMPARE(UserInput::click(_window.get(), QStringLiteral("openDialog")), QString());
        // Opening may take several passes of the event loop, so the state is awaited before
        // anything is tried against the backdrop.
        QTRY_VERIFY(dialog->property("opened").toBool());
        // The backdrop covers what lies beneath the dialog.
        QVERIFY(
            UserInput::whyNotClickable(_window.get(), QStringLiteral("button")).contains(QStringLiteral("covered")));
        // In the 400 by 400 window this point is near the bottom left corner, left of the buttons,
        // which start at x 20, and below the flow, which ends at y 260.
        QTest::mouseClick(_window.get(), Qt::LeftButton, {}, QPoint(5, 395));
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QCOMPARE(_window->property("clicks").toInt(), 0);
    }

    void dialogButtonCloses()
    {
        QObject *dialog = _window->findChild<QObject *>(QStringLiteral("dialog"));
        QCOMPARE(UserInput::click(_window.get(), QStringLiteral("openDialog")), QString());
        QTRY_VERIFY(dialog->property("opened").toBool());
        // An empty string from click() means there was no obstacle, so the dialog's own button is
        // reachable while the backdrop covers the rest.
        QCOMPARE(UserInput::click(_window.get(), QStringLiteral("dialogOk")), QString());
        QTRY_VERIFY(!dialog->property("visible").toBool());
    }

    void toastShowsPlainTextAndGoes()
    {
        // A QML function with untyped parameters takes them as QVariant, so the argument has to be
        // passed as one for the call to match.
        QMetaObject::invokeMethod(_window.get(), "toastError", Q_ARG(QVariant, QStringLiteral("<i>失败</i>")));
        QQuickItem *text = UserInput::findItem(_window.get(), QStringLiteral("toastText"));
        QVERIFY(text);
        // No events are processed between this wait and the last one, so the toast's short
        // duration of 20 cannot run out during the comparisons.
        QTRY_VERIFY(text->isVisible());
        QCOMPARE(text->property("textFormat").toInt(), int(Qt::PlainText));
        // The tags must come back untouched, as part of the message.
        QCOMPARE(text->property("text").toString(), QStringLiteral("<i>失败</i>"));
        QTRY_VERIFY(!text->isVisible());
    }

    void centredFlowWrapsAndCentresEachLine()
    {
        const auto item
            = [this](const char *name) { return UserInput::findItem(_window.get(), QString::fromLatin1(name)); };
        QQuickItem *flow = item("flow");
        // Positions are read only once polishing is done, since before that the layout may not
        // have been applied.
        QVERIFY(QQuickTest::qWaitForPolish(_window.get()));
        // Two of 80 fit in 200 with 8 between (168), centred; the third wraps and is
        // centred on its own line, 8 below the tallest of the first.
        QCOMPARE(item("flowItem0")->position(), QPointF(16, 2));
        // Items are also centred vertically in their line: heights are 20 and 24, so the first
        // sits at (24 - 20) / 2 = 2 and this one at 0. Its x is 16 + 80 + 8 = 104.
        QCOMPARE(item("flowItem1")->position(), QPointF(104, 0));
        QCOMPARE(item("flowItem2")->position(), QPointF(60, 32));
        QCOMPARE(flow->implicitHeight(), 32 + 28.0);

        // Wider: all three on one line; a hidden child takes no place.
        flow->setWidth(300);
        // The new width needs another polish before the positions change.
        QVERIFY(QQuickTest::qWaitForPolish(_window.get()));
        // The line is now 3 * 80 + 2 * 8 = 256 wide, which leaves (300 - 256) / 2 = 22 at the
        // left, and the tallest item is 28, so y is (28 - 20) / 2 = 4. Counting the hidden child
        // would make 344, too wide for one line.
        QCOMPARE(item("flowItem0")->position(), QPointF(22, 4));
        QCOMPARE(item("flowItem2")->position(), QPointF(198, 0));
        // The implicit height shrinks from 60 to the one remaining line, with no spacing added
        // after it.
        QCOMPARE(flow->implicitHeight(), 28.0);
    }
};

QTEST_MAIN(TestKit)
#include "tst_kit.moc"
