// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import Vantrel

// The login screen: the site's branding above a card with the two ways in. All
// state and every check live in LoginPageState; this only binds and calls.
Rectangle {
    id: page

    required property ApiService apiService
    // Called, without arguments, once a sign-in has stored its token.
    property var loginSuccessHandler
    readonly property alias state: loginState

    color: Theme.background

    LoginPageState {
        id: loginState
        apiService: page.apiService
        loginSuccessHandler: page.loginSuccessHandler
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(column.implicitHeight + 48, height)
        boundsBehavior: Flickable.StopAtBounds
        Basic.ScrollBar.vertical: Basic.ScrollBar { objectName: "loginScrollBar" }

        ColumnLayout {
            id: column
            width: Math.min(420, scroller.width - 48)
            x: (scroller.width - width) / 2
            y: Math.max(24, (scroller.height - implicitHeight) / 2)
            spacing: 12

            LoginLogo {
                Layout.alignment: Qt.AlignHCenter
                loginState: loginState
            }
            Basic.Label {
                objectName: "siteName"
                Layout.fillWidth: true
                text: loginState.siteName
                textFormat: Text.PlainText
                font.pixelSize: 24
                font.weight: Font.Bold
                color: Theme.foreground
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Basic.Label {
                objectName: "subtitle"
                Layout.fillWidth: true
                text: loginState.subtitle
                textFormat: Text.PlainText
                font.pixelSize: Theme.fontSize
                color: Theme.mutedForeground
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            KitAlert {
                objectName: "noticeBox"
                Layout.fillWidth: true
                visible: loginState.notice.length > 0
                variant: "info"
                text: loginState.notice
            }
            KitCard {
                Layout.fillWidth: true
                Layout.topMargin: 4

                KitTabBar {
                    objectName: "tabs"
                    Layout.fillWidth: true
                    tabs: [{ text: "密码登录", value: "password" }, { text: "验证码登录", value: "otp" }]
                    current: loginState.tab
                    onSelected: value => loginState.selectTab(value)
                }
                KitTextField {
                    objectName: "emailField"
                    Layout.fillWidth: true
                    placeholderText: "邮箱地址"
                    iconName: "mail"
                    inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                    onTextChanged: loginState.email = text
                }
                LoginPasswordTab {
                    Layout.fillWidth: true
                    visible: loginState.tab === "password"
                    loginState: loginState
                }
                LoginOtpTab {
                    Layout.fillWidth: true
                    visible: loginState.tab === "otp"
                    loginState: loginState
                }
                KitAlert {
                    objectName: "errorBox"
                    Layout.fillWidth: true
                    visible: loginState.error.length > 0
                    variant: "error"
                    text: loginState.error
                }
            }
        }
    }
}
