// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import QtQuick.Layouts
import Vantrel

// Stands in for the home screen: says so and signs out.
Item {
    id: view

    signal logoutRequested()

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 12

        Text {
            Layout.alignment: Qt.AlignHCenter
            text: "已登录"
            textFormat: Text.PlainText
            font.pixelSize: 18
            color: Theme.foreground
        }
        KitButton {
            objectName: "logoutButton"
            Layout.alignment: Qt.AlignHCenter
            variant: "outline"
            text: "退出登录"
            onClicked: view.logoutRequested()
        }
    }
}
