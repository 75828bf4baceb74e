// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import Vantrel

// One of the machine's addresses as a filled badge that copies itself on a click.
KitBadge {
    id: badge

    signal copyRequested(string address)

    variant: "filled"

    Accessible.role: Accessible.Button
    Accessible.name: badge.text
    Accessible.description: "点击复制"
    Accessible.onPressAction: badge.copyRequested(badge.text)

    MouseArea {
        id: pointer
        objectName: badge.objectName + "Pointer"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: badge.copyRequested(badge.text)
    }
    KitToolTip {
        objectName: badge.objectName + "ToolTip"
        visible: pointer.containsMouse
        text: "点击复制"
    }
}
