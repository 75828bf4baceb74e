// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import Vantrel

// An on/off switch that shows `checked` and never flips it by itself: a click,
// Space or a screen reader's toggle emits clicked(), and the owner stores the new
// value and binds `checked` to what was actually stored. So a change the system
// refused never shows as made. `label` names it for a screen reader. (A plain
// item, not a control: Qt's buttons set their own accessible role, a button's.)
Item {
    id: control

    property string label
    property bool checked: false

    signal clicked()

    function activate() {
        if (control.enabled)
            control.clicked();
    }

    implicitWidth: 40
    implicitHeight: 22
    activeFocusOnTab: true
    opacity: enabled ? 1 : 0.5

    Accessible.role: Accessible.CheckBox
    Accessible.name: control.label
    Accessible.focusable: true
    Accessible.checkable: true
    Accessible.checked: control.checked
    Accessible.onPressAction: control.activate()
    Accessible.onToggleAction: control.activate()
    Keys.onSpacePressed: control.activate()

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: control.checked ? Theme.primary : Theme.border
        Behavior on color { ColorAnimation { duration: 150 } }

        Rectangle {
            width: parent.height - 4
            height: width
            radius: width / 2
            y: 2
            x: control.checked ? parent.width - width - 2 : 2
            color: Theme.background
            Behavior on x { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
        }

        KitFocusRing {
            radius: height / 2
            visible: control.activeFocus
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: control.activate()
    }
}
