// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import Vantrel

// A label with an optional icon before it, both in one colour, kept together in
// the middle of the item; the text elides first when space runs out.
Item {
    id: label

    property string iconName
    property alias text: caption.text
    property alias font: caption.font
    property color color: Theme.foreground

    implicitWidth: (icon.visible ? icon.width + 8 : 0) + caption.implicitWidth
    implicitHeight: Math.max(icon.visible ? icon.height : 0, caption.implicitHeight)

    KitIcon {
        id: icon
        x: (label.width - icon.width - 8 - caption.width) / 2
        anchors.verticalCenter: parent.verticalCenter
        visible: label.iconName.length > 0
        name: label.iconName
        color: label.color
    }
    Text {
        id: caption
        x: icon.visible ? icon.x + icon.width + 8 : 0
        width: icon.visible ? Math.min(implicitWidth, label.width - icon.width - 8) : label.width
        height: label.height
        color: label.color
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
}
