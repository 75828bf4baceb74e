// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import QtQuick.Controls.Basic as Basic
import Vantrel

// A borderless button that shows only an 18 px icon; `label` names it for a
// screen reader and in its tooltip.
Basic.Button {
    id: control

    property string iconName
    property string label
    property color iconColor: Theme.foreground

    implicitWidth: 36
    implicitHeight: 36
    padding: 0
    opacity: enabled ? 1 : 0.5

    Accessible.role: Accessible.Button
    Accessible.name: control.label
    Accessible.onPressAction: if (control.enabled) control.clicked()

    contentItem: Item {
        KitIcon {
            anchors.centerIn: parent
            name: control.iconName
            size: 18
            color: control.iconColor
        }
    }
    background: Rectangle {
        radius: Theme.radius - 2
        color: control.down || control.hovered ? Theme.secondary : "transparent"

        KitFocusRing { visible: control.visualFocus }
    }

    KitToolTip {
        visible: control.hovered && control.label.length > 0
        text: control.label
    }
}
