// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import QtQuick.Controls.Basic as Basic
import Vantrel

// The kit's button: primary, outline, link or destructive, with an optional icon
// before its label. While busy a spinner takes the place of icon and label.
Basic.Button {
    id: control

    property string variant: "primary"
    property bool busy: false
    // A kit icon drawn before the label, in the label's colour; none when empty.
    property string iconName

    readonly property color _fill: variant === "primary" ? Theme.primary
                                 : variant === "destructive" ? Theme.destructive
                                 : "transparent"
    readonly property color _ink: variant === "primary" ? Theme.primaryForeground
                                : variant === "destructive" ? Theme.destructiveForeground
                                : Theme.foreground

    implicitHeight: variant === "link" ? 28 : 36
    leftPadding: variant === "link" ? 4 : 16
    rightPadding: variant === "link" ? 4 : 16
    font.pixelSize: Theme.fontSize
    font.underline: variant === "link" && control.hovered
    opacity: enabled ? 1 : 0.5

    Accessible.role: Accessible.Button
    Accessible.name: control.text
    Accessible.onPressAction: if (control.enabled) control.clicked()

    contentItem: KitIconLabel {
        iconName: control.iconName
        text: control.text
        font: control.font
        // Keeps its size while the spinner stands in for it.
        color: control.busy ? "transparent" : control._ink
    }

    background: Rectangle {
        radius: Theme.radius - 2
        color: control.down && control.variant !== "link" ? Qt.darker(control._fill.a > 0 ? control._fill : Theme.secondary, 1.1)
             : control.hovered && control.variant === "outline" ? Theme.secondary
             : control._fill
        border.width: control.variant === "outline" ? 1 : 0
        border.color: Theme.border

        KitBusyIndicator {
            objectName: control.objectName.length > 0 ? control.objectName + "Spinner" : ""
            anchors.centerIn: parent
            visible: control.busy
            color: control._ink
        }
        KitFocusRing { visible: control.visualFocus }
    }
}
