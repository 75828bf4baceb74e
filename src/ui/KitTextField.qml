// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import QtQuick.Controls.Basic as Basic
import Vantrel

// A single-line field with a 16 px icon at its start and its placeholder shown
// while it is empty; a password field shows each character as "•". Enter runs
// `accepted`, whatever the buttons around it allow.
Basic.TextField {
    id: field

    property string iconName
    property bool password: false
    // What the field is for, for a screen reader; the placeholder by default.
    property string label: placeholderText

    implicitHeight: 36
    leftPadding: iconName.length > 0 ? 36 : 12
    rightPadding: 12
    font.pixelSize: Theme.fontSize
    color: Theme.foreground
    placeholderTextColor: Theme.mutedForeground
    selectionColor: Theme.selection
    selectedTextColor: Theme.foreground
    verticalAlignment: TextInput.AlignVCenter
    echoMode: password ? TextInput.Password : TextInput.Normal
    passwordCharacter: "•"
    selectByMouse: true

    Accessible.role: Accessible.EditableText
    Accessible.name: field.label
    // Qt marks a password field as a password edit once a screen reader is about,
    // and a field so marked has no name: the reader would say only "password text".
    // The field still reports itself as one from its echo mode, so the mark is
    // taken back and the name stays.
    Accessible.onPasswordEditChanged: if (Accessible.passwordEdit) Accessible.passwordEdit = false

    background: Rectangle {
        radius: Theme.radius - 2
        color: Theme.background
        border.width: 1
        border.color: Theme.border

        KitIcon {
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            visible: field.iconName.length > 0
            name: field.iconName
            size: 16
            color: Theme.mutedForeground
        }
        KitFocusRing { visible: field.activeFocus }
    }
}
