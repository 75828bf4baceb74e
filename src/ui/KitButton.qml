// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import QtQuick.Controls.Basic as Basic
import Vantrel

// The kit's button: primary, outline, link or destructive.
Basic.Button {
    id: control

    property string variant: "primary"

    readonly property color _fill: variant === "primary" ? Theme.primary
                                 : variant === "destructive" ? Theme.destructive
                                 : "transparent"
    readonly property color _ink: variant === "primary" ? Theme.primaryForeground
                                : variant === "destructive" ? Theme.destructiveForeground
                                : Theme.foreground

    implicitHeight: 36
    leftPadding: 16
    rightPadding: 16
    font.pixelSize: Theme.fontSize
    font.underline: variant === "link" && control.hovered
    opacity: enabled ? 1 : 0.5

    contentItem: Text {
        text: control.text
        font: control.font
        color: control._ink
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        radius: Theme.radius - 2
        color: control.down && control.variant !== "link" ? Qt.darker(control._fill.a > 0 ? control._fill : Theme.secondary, 1.1)
             : control.hovered && control.variant === "outline" ? Theme.secondary
             : control._fill
        border.width: control.variant === "outline" ? 1 : (control.visualFocus ? 2 : 0)
        border.color: control.visualFocus ? Theme.ring : Theme.border
    }
}
