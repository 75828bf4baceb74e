// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "accessible_tree.h"
#include "fake_console.h"
#include "fake_stores.h"
#include "login_console.h"
#include "page_window.h"
#include "screenshots.h"
#include "user_input.h"

#include "console/api_service.h"
#include "pages/login_page_state.h"

#include <QAccessible>
#include <QBuffer>
#include <QFontMetricsF>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace {

// One accessible object as a screen reader meets it.
struct Accessible {
    // Role and name are copied out, so a collected list does not depend on the interfaces it was
    // read from.
    QAccessible::Role role;
    QString name;
};

// Walks depth first and adds a node before its children, so the root that is passed in appears in
// the list as well.
void collect(QAccessibleInterface *node, QList<Accessible> &found)
{
    // An invisible node ends its whole branch. Controls on a hidden tab therefore count as absent,
    // which the negative check in accessibilityTreeNamesEveryControl() relies on.
    if (!node || node->state().invisible)
        return;
    found << Accessible { node->role(), node->text(QAccessible::Name) };
    for (int i = 0; i < node->childCount(); ++i)
        collect(node->child(i), found);
}

}

// The login screen offscreen, driven as a user drives it: clicks at the centre of
// a control and key presses, against a loopback console.
class TestLoginPage : public QObject
{
    Q_OBJECT

    LoginConsole _login;
    PageWindow _shown;

    LoginPageState *state() const { return _shown.page()->property("state").value<LoginPageState *>(); }
    QQuickItem *item(const QString &name) const { return UserInput::findItem(_shown.window(), name); }

    void show()
    {
        // The page is given a plain pointer to the API service, which is why cleanup() takes the
        // page down before it unloads the service.
        const QString why
            = _shown.load(QStringLiteral("LoginPage.qml"), { { "apiService", QVariant::fromValue(_login.api.get()) } });
        QVERIFY2(why.isEmpty(), qPrintable(why));
        // The state belongs to the page just loaded, so the counting has to be set up after the
        // load.
        _login.countSuccesses(*state());
        // Waits until the page has asked for the site's configuration. The answer can still be
        // under way when this returns, so a test that depends on its content has to wait for that
        // too.
        QTRY_COMPARE(_login.console->requestsTo(sitePath).size(), 1);
    }

    // Shown once the site's configuration has arrived, which names the site "节点站"
    // on top of the given keys.
    void showWithSite(const QByteArray &config)
    {
        Json site = Json::parse(config.toStdString());
        // Added to the given keys, so {"NOTICE":""} is sent with both NOTICE and SITE_NAME.
        site["SITE_NAME"] = "节点站";
        _login.console->script(sitePath, ScriptedAnswer::json(200, QByteArray::fromStdString(site.dump())));
        show();
        // The name on screen is the sign that the configuration was applied. Without the wait, a
        // test that expects no notice could pass before any answer came.
        QTRY_COMPARE(item("siteName")->property("text").toString(), QStringLiteral("节点站"));
    }

    // This and the two helpers below return an empty string on success and the reason otherwise,
    // so tests compare them with QString() and a failure prints what stood in the way.
    QString whyNotClickable(const QString &name) const { return UserInput::whyNotClickable(_shown.window(), name); }
    QString click(const QString &name) { return UserInput::click(_shown.window(), name); }
    // Typing adds to what the field already holds: "42" typed after "secret" gives "secret42".
    QString type(const QString &name, const QString &text) { return UserInput::typeInto(_shown.window(), name, text); }
    // The label a button draws: empty while its spinner stands in for it.
    QString shownLabel(const QString &button) const
    {
        const auto *label = item(button)->property("contentItem").value<QQuickItem *>();
        // The label keeps its text and its place while the spinner shows and merely turns
        // transparent, so the alpha of its colour decides and not its visibility.
        return label->property("color").value<QColor>().alpha() > 0 ? label->property("text").toString() : QString();
    }

    void screenshot(const QString &name) { QVERIFY(Screenshots::save(_shown.window(), name)); }

private Q_SLOTS:
    void init() { _login.load(); }
    void cleanup()
    {
        // Before the service is unloaded, since the page holds a pointer to it.
        _shown.reset();
        _login.unload();
    }

    void clickOnSignInSubmitsWithSpinner()
    {
        // The answers are set before the page loads, so that they are ready for its first request.
        _login.scriptSuccess();
        show();
        QVERIFY(!item("passwordSubmitButtonSpinner")->isVisible());
        QCOMPARE(type("emailField", QStringLiteral("li@example.com")), QString());
        QCOMPARE(type("passwordField", QStringLiteral("secret")), QString());
        QCOMPARE(click("passwordSubmitButton"), QString());
        // While the request runs: the spinner in place of the label, the button off.
        QVERIFY(item("passwordSubmitButtonSpinner")->isVisible());
        // Checked straight after the click and without a retry, because the spinner goes and the
        // button comes back once the answer is in.
        QVERIFY(!item("passwordSubmitButton")->isEnabled());
        QTRY_COMPARE(_login.successes, 1);
        // Compared byte for byte, which fixes the key names, their order and the password as it
        // was typed.
        QCOMPARE(_login.console->requestsTo(signInPath).first().body,
            QByteArray(R"({"email":"li@example.com","password":"secret"})"));
        QTRY_VERIFY(item("passwordSubmitButton")->isEnabled());
    }

    void enterInPasswordFieldSubmits()
    {
        _login.scriptSuccess();
        show();
        QCOMPARE(type("emailField", QStringLiteral("li@example.com")), QString());
        QCOMPARE(type("passwordField", QStringLiteral("secret")), QString());
        // Typing the password left the focus in its field, so the key press lands there.
        QTest::keyClick(_shown.window(), Qt::Key_Return);
        QTRY_COMPARE(_login.successes, 1);
    }

    void passwordIsShownAsDots()
    {
        show();
        QCOMPARE(type("passwordField", QStringLiteral("abc")), QString());
        // displayText is what the field draws, one dot for each of the three characters; the text
        // property would hold the password itself.
        QCOMPARE(item("passwordField")->property("displayText").toString(), QStringLiteral("•••"));
    }

    void emptyFormShowsErrorAndTabSwitchClearsIt()
    {
        show();
        QVERIFY(!item("errorBox")->isVisible());
        QCOMPARE(type("emailField", QStringLiteral("li@example.com")), QString());
        // Just the e-mail address is filled in. The button can still be clicked with the password
        // empty, and the error box is what reports it.
        QCOMPARE(click("passwordSubmitButton"), QString());
        QTRY_VERIFY(item("errorBox")->isVisible());
        QCOMPARE(item("errorBoxText")->property("text").toString(), QStringLiteral("请填写所有必填项"));
        QCOMPARE(click("tab_otp"), QString());
        // No waiting here: the error has to be gone as soon as the tab has changed.
        QVERIFY(!item("errorBox")->isVisible());
        QVERIFY(item("otpField")->isVisible());
        // Both tabs use the same e-mail field, so its text survives the switch.
        QCOMPARE(item("emailField")->property("text").toString(), QStringLiteral("li@example.com"));
    }

    // Texts from the console are drawn as the characters they are: markup in them
    // stays visible, never bold type, a picture or a link.
    void consoleTextsAreShownLiterally()
    {
        // These three strings repeat the values scripted below and have to change together with
        // them.
        const QString name = QStringLiteral("<u>节点站</u>");
        const QString notice = QStringLiteral("<i>维护</i><img src=x>");
        const QString refusal = QStringLiteral("<b>错误</b><a href=x>重置</a>");
        _login.console->script(
            sitePath, ScriptedAnswer::json(200, R"({"SITE_NAME":"<u>节点站</u>","NOTICE":"<i>维护</i><img src=x>"})"));
        // A refusal with status 401 is how a text from the console gets into the error box.
        _login.console->script(signInPath, ScriptedAnswer::json(401, R"({"message":"<b>错误</b><a href=x>重置</a>"})"));
        show();
        QCOMPARE(type("emailField", QStringLiteral("li@example.com")), QString());
        QCOMPARE(type("passwordField", QStringLiteral("secret")), QString());
        QCOMPARE(click("passwordSubmitButton"), QString());
        QTRY_VERIFY(item("errorBox")->isVisible());

        // Pairs each label with the raw text it has to show; the object name also serves as the
        // message when a check fails.
        for (const auto &[objectName, text] : { std::pair { "siteName", name }, std::pair { "noticeBoxText", notice },
                 std::pair { "errorBoxText", refusal } }) {
            const QQuickItem *label = item(objectName);
            QVERIFY2(label && label->isVisible(), objectName);
            QCOMPARE(label->property("text").toString(), text);
            // Left to detect the format by itself, a Text item could take strings like these for
            // markup.
            QCOMPARE(label->property("textFormat").toInt(), int(Qt::PlainText));
            // As wide as the raw text, tags included: nothing was taken as markup.
            const QFontMetricsF metrics(label->property("font").value<QFont>());
            // Markup that was interpreted would lose the width of its tags. Up to two pixels are
            // allowed for rounding, and the comparison holds for a label drawn on a single line.
            QVERIFY2(qAbs(label->property("contentWidth").toReal() - metrics.horizontalAdvance(text)) < 2, objectName);
        }
    }

    void codeSignInAfterSendWithCountdown()
    {
        _login.scriptSuccess();
        show();
        QCOMPARE(type("emailField", QStringLiteral("li@example.com")), QString());
        QCOMPARE(click("tab_otp"), QString());
        // The code form cannot be sent with its button until a code has been requested.
        QCOMPARE(whyNotClickable("otpSubmitButton"), QStringLiteral("'otpSubmitButton' is disabled"));
        QCOMPARE(click("sendOtpButton"), QString());
        // The countdown starts at 60 once the console has accepted the request, and the button's
        // label shows it.
        QTRY_COMPARE(shownLabel("sendOtpButton"), QStringLiteral("60s"));
        QCOMPARE(whyNotClickable("sendOtpButton"), QStringLiteral("'sendOtpButton' is disabled"));
        // One real second: the countdown is driven by its timer, not only by its tick.
        QTRY_COMPARE(shownLabel("sendOtpButton"), QStringLiteral("59s"));
        // The changing label has to reach screen readers too, not just the drawn button.
        QVERIFY(AccessibleTree::contains(_shown.window(), QAccessible::Button, QStringLiteral("59s")));
        QCOMPARE(whyNotClickable("sendOtpButton"), QStringLiteral("'sendOtpButton' is disabled"));
        QCOMPARE(type("otpField", QStringLiteral("123456")), QString());
        // The Enter key of the number pad; enterInPasswordFieldSubmits() covers Return.
        QTest::keyClick(_shown.window(), Qt::Key_Enter);
        QTRY_COMPARE(_login.successes, 1);
        QCOMPARE(_login.console->requestsTo(otpSignInPath).first().body,
            QByteArray(R"({"email":"li@example.com","otp":"123456"})"));
        // The button has to come back after a success, and pressing it sends the same code a
        // second time, hence two successes.
        QTRY_VERIFY(item("otpSubmitButton")->isEnabled());
        QCOMPARE(click("otpSubmitButton"), QString());
        QTRY_COMPARE(_login.successes, 2);
    }

    // Enter in the password or code field sends, whatever its button allows: before
    // a code was sent, and beside a request that still runs.
    void enterSubmitsWhateverTheButtons_data()
    {
        QTest::addColumn<QString>("tab");
        // Whether a code is requested and answered before anything is typed into the tab's field.
        QTest::addColumn<bool>("codeSent");
        QTest::addColumn<QByteArray>("held"); // a path the console never answers
        QTest::addColumn<QString>("running"); // the button that starts it, if any
        QTest::addColumn<QByteArray>("submitted");
        // Total of requests expected at the submitted path. It is 2 where the held request went to
        // that same path, since Enter adds one more, and 1 where the first request went elsewhere
        // or there was none.
        QTest::addColumn<int>("requests");
        QTest::newRow("password while signing in")
            << "password" << false << signInPath << "passwordSubmitButton" << signInPath << 2;
        QTest::newRow("code before any was sent") << "otp" << false << QByteArray() << "" << otpSignInPath << 1;
        QTest::newRow("code while sending one")
            << "otp" << false << sendOtpPath << "sendOtpButton" << otpSignInPath << 1;
        // The submit button has to be pressed here to start the held request, and it allows that
        // just after a code was sent.
        QTest::newRow("code while signing in with one")
            << "otp" << true << otpSignInPath << "otpSubmitButton" << otpSignInPath << 2;
    }
    void enterSubmitsWhateverTheButtons()
    {
        QFETCH(QString, tab);
        QFETCH(bool, codeSent);
        QFETCH(QByteArray, held);
        QFETCH(QString, running);
        QFETCH(QByteArray, submitted);
        QFETCH(int, requests);
        // The object names follow from the tab: "otp" gives otpField and otpSubmitButton,
        // "password" gives passwordField and passwordSubmitButton.
        const QString field = tab + QStringLiteral("Field");
        const QString submit = tab + QStringLiteral("SubmitButton");
        _login.scriptSuccess();
        // Has to follow scriptSuccess(), so that the stalling answer takes the place of the good
        // one on this path. The row without a held path leaves the answers alone.
        if (!held.isEmpty())
            _login.console->script(held, ScriptedAnswer::stalling());
        show();
        QCOMPARE(type("emailField", QStringLiteral("li@example.com")), QString());
        QCOMPARE(click(QStringLiteral("tab_") + tab), QString());
        if (codeSent) {
            QCOMPARE(click("sendOtpButton"), QString());
            // The submit button becomes usable once the request for a code has been answered, so
            // nothing else is running when the test goes on.
            QTRY_COMPARE(whyNotClickable("otpSubmitButton"), QString());
        }
        QCOMPARE(type(field, QStringLiteral("123456")), QString());
        if (!running.isEmpty()) {
            QCOMPARE(click(running), QString());
            QVERIFY(state()->loading());
        }
        // The point of the test: the button refuses in each row, so the request counted below must
        // come from the Enter key.
        QCOMPARE(whyNotClickable(submit), u'\'' + submit + QStringLiteral("' is disabled"));
        // Pressing a button may have taken the focus away, and the key press has to land in the
        // field.
        QCOMPARE(click(field), QString());
        QTest::keyClick(_shown.window(), Qt::Key_Return);
        // Retried, as the request takes a moment to arrive at the console.
        QTRY_COMPARE(_login.console->requestsTo(submitted).size(), requests);
    }

    // The shared busy flag: the spinner stands in for the main button's label while
    // any request of the tab runs, sending a code included, and goes when it ends.
    void spinnerWhileRequestRuns_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("button");
        // The button whose label gives way to the spinner. It differs from the pressed button when
        // a code is sent: sendOtpButton is pressed and otpSubmitButton spins.
        QTest::addColumn<QString>("spinning");
        QTest::newRow("password sign-in") << "password"
                                          << "passwordSubmitButton"
                                          << "passwordSubmitButton";
        QTest::newRow("code sign-in") << "otp"
                                      << "otpSubmitButton"
                                      << "otpSubmitButton";
        QTest::newRow("sending a code") << "otp"
                                        << "sendOtpButton"
                                        << "otpSubmitButton";
    }
    void spinnerWhileRequestRuns()
    {
        QFETCH(QString, tab);
        QFETCH(QString, button);
        QFETCH(QString, spinning);
        _login.scriptSuccess();
        show();
        QCOMPARE(type("emailField", QStringLiteral("li@example.com")), QString());
        // The password field belongs to the first tab, so it is filled before the switch.
        QCOMPARE(type("passwordField", QStringLiteral("secret")), QString());
        QCOMPARE(click(QStringLiteral("tab_") + tab), QString());
        if (tab == u"otp") {
            QCOMPARE(type("otpField", QStringLiteral("123456")), QString());
            // The code's own submit button stays off until a code was sent. Waiting for it also
            // lets that first request end, or its spinner would still be showing at the check
            // below.
            if (button == u"otpSubmitButton") {
                QCOMPARE(click("sendOtpButton"), QString());
                QTRY_COMPARE(whyNotClickable(button), QString());
            }
        }
        const QQuickItem *spinner = item(spinning + QStringLiteral("Spinner"));
        QVERIFY(!spinner->isVisible());
        // Both main buttons carry the same label when idle, so one text serves all rows.
        QCOMPARE(shownLabel(spinning), QStringLiteral("登录"));
        QCOMPARE(click(button), QString());
        // Looked at right after the click, while the request runs; a retry could miss the spinner
        // altogether.
        QVERIFY(spinner->isVisible());
        QCOMPARE(shownLabel(spinning), QString());
        QTRY_VERIFY(!spinner->isVisible());
        QCOMPARE(shownLabel(spinning), QStringLiteral("登录"));
    }

    // A request that runs locks neither the tabs nor the fields.
    void tabsAndFieldsUsableWhileRequestRuns_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QByteArray>("held"); // never answered
        QTest::addColumn<QString>("button"); // starts it
        QTest::addColumn<QString>("other");
        QTest::addColumn<QString>("typed"); // the other tab's field after typing "42" into it
        QTest::newRow("signing in") << "password" << signInPath << "passwordSubmitButton"
                                    << "otp"
                                    << "42";
        // The password field already holds "secret" when this row comes back to it, so typing "42"
        // leaves "secret42". The code field of the row above starts empty.
        QTest::newRow("sending a code") << "otp" << sendOtpPath << "sendOtpButton"
                                        << "password"
                                        << "secret42";
    }
    void tabsAndFieldsUsableWhileRequestRuns()
    {
        QFETCH(QString, tab);
        QFETCH(QByteArray, held);
        QFETCH(QString, button);
        QFETCH(QString, other);
        QFETCH(QString, typed);
        const QString field = other + QStringLiteral("Field");
        _login.scriptSuccess();
        // Set after scriptSuccess(), so that the request of this tab stays open for the rest of
        // the test.
        _login.console->script(held, ScriptedAnswer::stalling());
        show();
        QCOMPARE(type("emailField", QStringLiteral("li@example.com")), QString());
        QCOMPARE(type("passwordField", QStringLiteral("secret")), QString());
        QCOMPARE(click(QStringLiteral("tab_") + tab), QString());
        QCOMPARE(click(button), QString());
        // Once the request has arrived at a path that gives no answer, it cannot end between the
        // steps that follow.
        QTRY_COMPARE(_login.console->requestsTo(held).size(), 1);
        // The running request does lock the button that started it, unlike the tabs and fields.
        QCOMPARE(whyNotClickable(button), u'\'' + button + QStringLiteral("' is disabled"));

        QCOMPARE(click(QStringLiteral("tab_") + other), QString());
        QVERIFY(item(field)->isVisible());
        QVERIFY(!item(tab + QStringLiteral("Field"))->isVisible());
        QCOMPARE(type(field, QStringLiteral("42")), QString());
        QCOMPARE(item(field)->property("text").toString(), typed);
        // The state names its properties like the tabs, "otp" and "password", so the name of the
        // other tab reads the matching value. It shows that typing reaches the state during the
        // request and not just the field.
        QCOMPARE(state()->property(other.toLatin1()).toString(), typed);
        QCOMPARE(type("emailField", QStringLiteral(".cn")), QString());
        QCOMPARE(item("emailField")->property("text").toString(), QStringLiteral("li@example.com.cn"));
        QCOMPARE(state()->property("email").toString(), QStringLiteral("li@example.com.cn"));
        // Neither the change of tab nor the typing ended the request or cleared the busy flag.
        QVERIFY(state()->loading());
    }

    void noticeShownOnlyWithText_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QString>("notice"); // empty: no box
        QTest::newRow("notice") << QByteArray(R"({"NOTICE":"今晚 22:00 维护"})") << QStringLiteral("今晚 22:00 维护");
        // An empty text and a missing key have to look the same to the user: no box at all.
        QTest::newRow("empty notice") << QByteArray(R"({"NOTICE":""})") << QString();
        QTest::newRow("no notice") << QByteArray("{}") << QString();
    }
    void noticeShownOnlyWithText()
    {
        QFETCH(QByteArray, config);
        QFETCH(QString, notice);
        showWithSite(config);
        // Can be checked at once, because showWithSite() returned after the configuration was
        // applied.
        QCOMPARE(item("noticeBox")->isVisible(), !notice.isEmpty());
        if (notice.isEmpty())
            return;
        QCOMPARE(item("noticeBoxText")->property("text").toString(), notice);
        // The notice has to be readable by a screen reader as well as drawn.
        QVERIFY(AccessibleTree::contains(_shown.window(), QAccessible::StaticText, notice));
    }

    void registerLinkOnlyWhereAllowed_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QString>("why"); // why the link cannot be clicked; empty when it can
        QTest::newRow("allowed") << QByteArray(R"({"ALLOW_REGISTER":true})") << QString();
        // Hidden and not merely disabled: the exact reason is compared.
        QTest::newRow("refused") << QByteArray(R"({"ALLOW_REGISTER":false})") << "'registerLink' is hidden";
    }
    void registerLinkOnlyWhereAllowed()
    {
        QFETCH(QByteArray, config);
        QFETCH(QString, why);
        showWithSite(config);
        QCOMPARE(whyNotClickable("registerLink"), why);
        // A hidden link must be missing from the accessible tree too, or a screen reader would
        // offer a registration that the site refuses.
        QCOMPARE(AccessibleTree::contains(_shown.window(), QAccessible::Button, QStringLiteral("没有账户？去注册")),
            why.isEmpty());
    }

    void registerLinkShowsNameField()
    {
        show();
        QVERIFY(!item("nameField")->isVisible());
        QCOMPARE(click("registerLink"), QString());
        QVERIFY(item("nameField")->isVisible());
        // Registering uses the same button as signing in with a password; the mode changes its
        // label.
        QCOMPARE(item("passwordSubmitButton")->property("text").toString(), QStringLiteral("注册"));
        // The link turns into the way back, so a second click returns to signing in, as
        // screenshots() does.
        QCOMPARE(item("registerLink")->property("text").toString(), QStringLiteral("已有账户？去登录"));
    }

    void tabMovesThroughFieldsInReadingOrder()
    {
        show();
        QCOMPARE(click("emailField"), QString());
        // The click gave the e-mail field the focus, so two presses of Tab have to reach the
        // password and then its button, with no stop in between.
        QTest::keyClick(_shown.window(), Qt::Key_Tab);
        QVERIFY(item("passwordField")->hasActiveFocus());
        QTest::keyClick(_shown.window(), Qt::Key_Tab);
        QVERIFY(item("passwordSubmitButton")->hasActiveFocus());
    }

    void accessibilityTreeNamesEveryControl()
    {
        show();
        // Comes before the look at the password field's state below and has to report exactly one
        // field on this page.
        QCOMPARE(AccessibleTree::markPasswordEdits(_shown.window()), 1);
        // Still a password field to the screen reader, which then keeps its
        // characters to itself, and named as the e-mail field is.
        QAccessibleInterface *password = QAccessible::queryAccessibleInterface(item("passwordField"));
        QVERIFY(password && password->state().passwordEdit);
        QCOMPARE(password->text(QAccessible::Name), QStringLiteral("密码"));
        QAccessibleInterface *root = QAccessible::queryAccessibleInterface(_shown.window());
        QVERIFY(root);
        // Collects the tree anew on each call, so it sees what a click or a change of tab has just
        // altered. Role and name both have to match exactly.
        const auto has = [&](QAccessible::Role role, const QString &name) {
            QList<Accessible> found;
            collect(root, found);
            for (const Accessible &node : found) {
                if (node.role == role && node.name == name)
                    return true;
            }
            return false;
        };
        QVERIFY(has(QAccessible::Graphic, QStringLiteral("Vantrel")));
        QVERIFY(has(QAccessible::PageTab, QStringLiteral("密码登录")));
        QVERIFY(has(QAccessible::PageTab, QStringLiteral("验证码登录")));
        QVERIFY(has(QAccessible::EditableText, QStringLiteral("邮箱地址")));
        QVERIFY(has(QAccessible::EditableText, QStringLiteral("密码")));
        QVERIFY(has(QAccessible::Button, QStringLiteral("登录")));
        QVERIFY(has(QAccessible::Button, QStringLiteral("没有账户？去注册")));

        // The register link works through its accessible press action.
        QAccessibleInterface *link = nullptr;
        // A std::function and not a plain lambda, because the search has to call itself for the
        // children.
        std::function<void(QAccessibleInterface *)> find = [&](QAccessibleInterface *node) {
            // Stops at a null child, and everywhere once a match was found, so the first one in
            // tree order is kept.
            if (!node || link)
                return;
            if (node->role() == QAccessible::Button && node->text(QAccessible::Name) == u"没有账户？去注册")
                link = node;
            for (int i = 0; i < node->childCount(); ++i)
                find(node->child(i));
        };
        find(root);
        QVERIFY(link && link->actionInterface());
        // Presses the link the way assistive software does, without a mouse event. The state has
        // to switch to registering just as after a click.
        link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(state()->isRegister());
        QVERIFY(has(QAccessible::EditableText, QStringLiteral("姓名")));
        QVERIFY(has(QAccessible::Button, QStringLiteral("注册")));
        QVERIFY(has(QAccessible::Button, QStringLiteral("已有账户？去登录")));

        // Changing the tab from the registering form has to bring up the code form, whose main
        // button reads as a sign-in again.
        QCOMPARE(click("tab_otp"), QString());
        QVERIFY(has(QAccessible::EditableText, QStringLiteral("6位验证码")));
        QVERIFY(has(QAccessible::Button, QStringLiteral("发送")));
        QVERIFY(has(QAccessible::Button, QStringLiteral("登录")));
        // The password field still exists on the other tab but is invisible, and collect() leaves
        // such nodes out.
        QVERIFY(!has(QAccessible::EditableText, QStringLiteral("密码")));
    }

    // What the user sees of the logo: the drawn picture with its corners rounded,
    // the placeholder for anything refused, an empty area while it loads.
    void logoAsShown_data()
    {
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<QString>("shown"); // "picture", "placeholder" or "nothing"
        QTest::addColumn<QColor>("colour");
        const QColor blue(0x25, 0x63, 0xEB);
        const QColor red(0xDC, 0x26, 0x26);
        // Opaque up to its corners and smaller than the logo area, so rounded corners and the size
        // of 64 on screen have to come from the page.
        QImage raster(16, 16, QImage::Format_RGB32);
        raster.fill(red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        raster.save(&buffer, "png");
        // The rectangle fills the whole view box, so the drawing has no rounding of its own
        // either.
        const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 64 64\"><rect width=\"64\" "
                               "height=\"64\" fill=\"#2563EB\"/></svg>";
        QTest::newRow("svg") << ScriptedAnswer { 200, {}, svg } << "picture" << blue;
        QTest::newRow("png") << ScriptedAnswer { 200, {}, png } << "picture" << red;
        // The prefix s is bound to the SVG namespace, so s:image is a genuine SVG image element
        // although the text does not contain "<image". The placeholder has to appear instead of
        // the drawing.
        QTest::newRow("svg naming a local file") << ScriptedAnswer { 200, {},
            "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
            "viewBox=\"0 0 64 64\"><s:image xmlns:s=\"http://www.w3.org/2000/svg\" xlink:href=\"/etc/hostname\" "
            "width=\"64\" height=\"64\"/></svg>" }
                                                 << "placeholder" << QColor();
        // The body is the same valid drawing as in the first row, so the status alone makes the
        // page refuse it.
        QTest::newRow("not found") << ScriptedAnswer { 404, {}, svg } << "placeholder" << QColor();
        QTest::newRow("loading") << ScriptedAnswer::stalling() << "nothing" << QColor();
    }
    void logoAsShown()
    {
        QFETCH(ScriptedAnswer, answer);
        QFETCH(QString, shown);
        QFETCH(QColor, colour);
        // The picture's answer is scripted before the page loads, as the page requests it once the
        // configuration has named it.
        _login.console->script("/logo.png", answer);
        _login.console->script(sitePath,
            ScriptedAnswer::json(200,
                QByteArray::fromStdString(
                    Json { { "LOGO_URL", (_login.console->url() + "/logo.png").toStdString() } }.dump())));
        show();
        // One request in each row, the refused ones included: a failure is not followed by another
        // attempt here.
        QTRY_COMPARE(_login.console->requestsTo("/logo.png").size(), 1);
        // The stalled answer keeps the mode at "pending" for good, so waiting for a change would
        // time out in that row.
        if (shown != u"nothing")
            QTRY_VERIFY(state()->logoMode() != u"pending");
        QQuickItem *picture = item("logoImage");
        QQuickItem *placeholder = item("logoPlaceholder");
        // Together with the next check this also covers the loading row, where both have to be
        // hidden.
        QCOMPARE(picture->isVisible(), shown == u"picture");
        QCOMPARE(placeholder->isVisible(), shown == u"placeholder");
        if (shown != u"picture")
            return;
        // The 16 x 16 raster and the scalable drawing have to end up at the same size.
        QCOMPARE(picture->width(), 64.0);
        QCOMPARE(picture->height(), 64.0);
        const QImage window = _shown.window()->grabWindow();
        const auto pixel = [&](qreal x, qreal y) {
            // The grabbed image counts device pixels, while items use logical ones. With a ratio
            // of 2 and the picture at (100, 50), its point (32, 32) is (132, 82) in the scene and
            // (264, 164) in the image.
            const QPointF at = picture->mapToScene(QPointF(x, y)) * _shown.window()->effectiveDevicePixelRatio();
            return window.pixelColor(at.toPoint());
        };
        // Each channel may be off by up to 11, which leaves room for scaling and smoothing but
        // still tells the logo from what lies behind it.
        const auto near = [](const QColor &a, const QColor &b) {
            return qAbs(a.red() - b.red()) < 12 && qAbs(a.green() - b.green()) < 12 && qAbs(a.blue() - b.blue()) < 12;
        };
        QVERIFY2(near(pixel(32, 32), colour), qPrintable(pixel(32, 32).name()));
        // The middle of the top edge has to carry the colour, which shows that the picture reaches
        // its border and that the corners below differ because of the rounding. The point (1, 1)
        // is about 15.6 away from the arc's centre at (12, 12), beyond the radius of 12.
        QVERIFY2(near(pixel(32, 1), colour), qPrintable(pixel(32, 1).name()));
        // Inside the 64 x 64 box, yet outside the corner's radius-12 arc.
        for (const QPointF corner : { QPointF(1, 1), QPointF(62, 1), QPointF(1, 62), QPointF(62, 62) })
            QVERIFY2(!near(pixel(corner.x(), corner.y()), colour), qPrintable(pixel(corner.x(), corner.y()).name()));
    }

    void screenshots_data() { Screenshots::addAppearances(); }
    void screenshots()
    {
        if (!Screenshots::wanted())
            QSKIP("VANTREL_SCREENSHOT_DIR is not set");
        QFETCH(bool, dark);
        const QString suffix = Screenshots::useAppearance(dark);
        _login.scriptSuccess();
        // Replaces the good answer for signing in with a password, while the one for sending a
        // code stays in force for the countdown picture.
        _login.console->script(signInPath, ScriptedAnswer::json(401, R"({"message":"邮箱或密码错误"})"));
        show();
        screenshot(QStringLiteral("login-default") + suffix);

        QCOMPARE(click("registerLink"), QString());
        screenshot(QStringLiteral("login-register") + suffix);
        // The second click leaves the registering form again, as the next pictures show the
        // sign-in.
        QCOMPARE(click("registerLink"), QString());

        QCOMPARE(type("emailField", QStringLiteral("li@example.com")), QString());
        QCOMPARE(type("passwordField", QStringLiteral("secret")), QString());
        QCOMPARE(click("passwordSubmitButton"), QString());
        QTRY_VERIFY(item("errorBox")->isVisible());
        screenshot(QStringLiteral("login-error") + suffix);

        QCOMPARE(click("tab_otp"), QString());
        QCOMPARE(click("sendOtpButton"), QString());
        // The countdown begins when the answer arrives, so the picture waits for its first value.
        QTRY_COMPARE(item("sendOtpButton")->property("text").toString(), QStringLiteral("60s"));
        screenshot(QStringLiteral("login-code-countdown") + suffix);

        _login.console->script("/logo.svg",
            ScriptedAnswer { 200, {},
                "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 64 64\"><rect width=\"64\" height=\"64\" "
                "rx=\"12\" fill=\"#2563EB\"/><path d=\"M16 20l16 26 16-26\" stroke=\"#fff\" stroke-width=\"6\" "
                "fill=\"none\" stroke-linejoin=\"round\"/></svg>" });
        _login.console->script(sitePath,
            ScriptedAnswer::json(200,
                QByteArray::fromStdString(Json { { "SITE_NAME", "Vantrel 节点网络" },
                    { "NOTICE", "系统将于今晚 22:00 至 23:00 维护，期间可能无法登录。" },
                    { "LOGO_URL", (_login.console->url() + "/logo.svg").toStdString() } }
                                              .dump())));
        // The configuration is requested when a page loads, so the new name, notice and logo need
        // a fresh page.
        show();
        // Without this wait the picture could be taken while the logo area is still empty.
        QTRY_COMPARE(state()->logoMode(), QStringLiteral("svg"));
        screenshot(QStringLiteral("login-notice-logo") + suffix);
        // Back to the light appearance, so that the dark one does not carry over from this row.
        Screenshots::setDark(false);
    }
};

QTEST_MAIN(TestLoginPage)
#include "tst_login_page.moc"
