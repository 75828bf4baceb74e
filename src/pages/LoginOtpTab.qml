// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import QtQuick.Layouts
import Vantrel

// Code tab: the code field beside the send button with its countdown, then the
// main button, usable once a code has been sent.
ColumnLayout {
    id: tab

    required property LoginPageState loginState

    spacing: 12

    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        KitTextField {
            objectName: "otpField"
            Layout.fillWidth: true
            placeholderText: "6位验证码"
            iconName: "code"
            inputMethodHints: Qt.ImhDigitsOnly
            onTextChanged: tab.loginState.otp = text
            onAccepted: tab.loginState.submitOtp()
        }
        KitButton {
            objectName: "sendOtpButton"
            Layout.preferredWidth: 72
            variant: "outline"
            text: tab.loginState.sendLabel
            enabled: tab.loginState.canSend
            onClicked: tab.loginState.sendOtp()
        }
    }
    KitButton {
        objectName: "otpSubmitButton"
        Layout.fillWidth: true
        text: "登录"
        busy: tab.loginState.loading
        enabled: tab.loginState.canSubmitOtp
        onClicked: tab.loginState.submitOtp()
    }
}
