// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import QtQuick.Controls.Basic as Basic
import Vantrel

// A small pill with a short text: "filled" on the primary colour, or "outline".
Rectangle {
    id: badge

    property string variant: "filled"
    property alias text: label.text

    implicitWidth: label.implicitWidth + 20
    implicitHeight: label.implicitHeight + 4
    radius: height / 2
    color: variant === "filled" ? Theme.primary : "transparent"
    border.width: variant === "outline" ? 1 : 0
    border.color: Theme.border

    Basic.Label {
        id: label
        anchors.centerIn: parent
        textFormat: Text.PlainText
        font.pixelSize: 12
        font.weight: Font.DemiBold
        color: badge.variant === "filled" ? Theme.primaryForeground : Theme.foreground
        Accessible.role: Accessible.StaticText
        Accessible.name: label.text
    }
}
