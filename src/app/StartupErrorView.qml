// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import QtQuick.Layouts
import Vantrel

// Something start-up needs could not be read or opened; say what, why, and let
// the user try again.
Item {
    id: view

    property string title: "无法读取已保存的登录信息"
    property string hint: "系统钥匙串可能已锁定或不可用。请解锁后重试。"
    // The file that could not be opened, on its own line above the reason; none
    // when the failure has no file.
    property string fileName
    property string errorText
    signal retryRequested()

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(view.width - 48, 420)
        spacing: 12

        Text {
            Layout.fillWidth: true
            text: view.title
            textFormat: Text.PlainText
            font.pixelSize: 18
            font.bold: true
            color: Theme.foreground
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Text {
            Layout.fillWidth: true
            text: view.hint
            textFormat: Text.PlainText
            font.pixelSize: Theme.fontSize
            color: Theme.mutedForeground
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "startupErrorFile"
            Layout.fillWidth: true
            visible: view.fileName.length > 0
            text: view.fileName
            textFormat: Text.PlainText
            font.pixelSize: 12
            font.family: "monospace"
            color: Theme.foreground
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WrapAnywhere
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            objectName: "startupErrorText"
            Layout.fillWidth: true
            text: view.errorText
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: Theme.destructive
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        KitButton {
            objectName: "retryButton"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 8
            text: "重试"
            onClicked: view.retryRequested()
        }
    }
}
