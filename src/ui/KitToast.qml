// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import QtQuick.Controls.Basic as Basic
import Vantrel

// A short message at the bottom of the window that goes away by itself; "plain"
// or "error". show() replaces whatever it was showing.
Basic.Popup {
    id: toast

    property string variant: "plain"
    property alias text: message.text
    property int duration: 3000

    function show(text: string, variant: string) {
        toast.text = text;
        toast.variant = variant;
        toast.open();
        hideTimer.restart();
    }

    readonly property color _ink: variant === "error" ? Theme.destructiveForeground : Theme.foreground

    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height - 24 : 0
    width: parent ? Math.min(parent.width - 32, 360) : 360
    padding: 12
    modal: false
    focus: false
    closePolicy: Basic.Popup.NoAutoClose

    // Children of a popup land in its content item.
    Basic.Label {
        id: message
        width: parent.width
        objectName: toast.objectName.length > 0 ? toast.objectName + "Text" : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: Theme.fontSize
        color: toast._ink
        Accessible.role: Accessible.AlertMessage
        Accessible.name: message.text
    }
    background: Rectangle {
        radius: Theme.radius
        color: toast.variant === "error" ? Theme.destructive : Theme.background
        border.width: toast.variant === "error" ? 0 : 1
        border.color: Theme.border
    }

    Timer {
        id: hideTimer
        interval: toast.duration
        onTriggered: toast.close()
    }
}
