// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import QtQuick.Layouts
import Vantrel

// Password tab: name (register mode only), password, the main button and the
// link between signing in and registering.
ColumnLayout {
    id: tab

    required property LoginPageState loginState

    spacing: 12

    KitTextField {
        objectName: "nameField"
        Layout.fillWidth: true
        visible: tab.loginState.isRegister
        placeholderText: "姓名"
        iconName: "user"
        onTextChanged: tab.loginState.name = text
    }
    KitTextField {
        objectName: "passwordField"
        Layout.fillWidth: true
        placeholderText: "密码"
        iconName: "lock"
        password: true
        onTextChanged: tab.loginState.password = text
        onAccepted: tab.loginState.submitPassword()
    }
    KitButton {
        objectName: "passwordSubmitButton"
        Layout.fillWidth: true
        text: tab.loginState.isRegister ? "注册" : "登录"
        busy: tab.loginState.loading
        enabled: !tab.loginState.loading
        onClicked: tab.loginState.submitPassword()
    }
    KitButton {
        objectName: "registerLink"
        Layout.alignment: Qt.AlignHCenter
        visible: tab.loginState.allowRegister
        variant: "link"
        text: tab.loginState.isRegister ? "已有账户？去登录" : "没有账户？去注册"
        enabled: !tab.loginState.loading
        onClicked: tab.loginState.toggleRegister()
    }
}
