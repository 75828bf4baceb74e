// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import QtQuick.Controls.Basic as Basic
import Vantrel

// An information or error box: an icon and a text that may come from outside,
// so it is always drawn as plain text.
Rectangle {
    id: alert

    property string variant: "info"
    property alias text: message.text
    readonly property color _ink: variant === "error" ? Theme.destructive : Theme.foreground

    implicitWidth: message.implicitWidth + 48
    implicitHeight: Math.max(message.implicitHeight, 16) + 24
    radius: Theme.radius
    color: variant === "error" ? Qt.rgba(Theme.destructive.r, Theme.destructive.g, Theme.destructive.b, 0.08)
                               : Theme.background
    border.width: 1
    border.color: variant === "error" ? Qt.rgba(Theme.destructive.r, Theme.destructive.g, Theme.destructive.b, 0.5)
                                      : Theme.border

    KitIcon {
        x: 12
        y: 14
        name: alert.variant === "error" ? "error" : "info"
        color: alert._ink
    }
    Basic.Label {
        id: message
        objectName: alert.objectName.length > 0 ? alert.objectName + "Text" : ""
        anchors.fill: parent
        anchors.leftMargin: 36
        anchors.rightMargin: 12
        anchors.topMargin: 12
        anchors.bottomMargin: 12
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: Theme.fontSize
        color: alert._ink
        Accessible.role: alert.variant === "error" ? Accessible.AlertMessage : Accessible.StaticText
        Accessible.name: message.text
    }
}
