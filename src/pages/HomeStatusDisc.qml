// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import Vantrel

// The disc in the middle of the home screen: the state's icon in its colour, a
// tinted fill, a ring and, while the agent runs, a halo. Fill, ring and halo ease
// over 400 ms; the connecting icon turns by `spinTurn`.
Rectangle {
    id: disc

    // "stopped", "connecting" or "connected".
    property string status: "stopped"
    property string statusText
    property real spinTurn: 0

    readonly property bool running: status !== "stopped"
    readonly property color statusColor: status === "connecting" ? Theme.warning
                                       : status === "connected" ? Theme.success
                                       : Theme.mutedForeground

    function tint(alpha: real): color {
        return Qt.rgba(disc.statusColor.r, disc.statusColor.g, disc.statusColor.b, alpha);
    }

    width: 160
    height: 160
    radius: width / 2
    color: running ? tint(0.1) : Theme.secondary
    border.width: 2
    border.color: tint(0.3)

    Accessible.role: Accessible.Indicator
    Accessible.name: disc.statusText

    Behavior on color { ColorAnimation { id: fillEasing; duration: 400 } }
    Behavior on border.color { ColorAnimation { id: borderEasing; duration: 400 } }

    CircleHalo {
        objectName: "statusHalo"
        anchors.centerIn: parent
        z: -1
        diameter: disc.width
        blurRadius: 32
        spread: 4
        color: disc.running ? disc.tint(0.2) : "transparent"

        Behavior on color { ColorAnimation { id: haloEasing; duration: 400 } }
    }

    KitIcon {
        objectName: "statusIcon"
        anchors.centerIn: parent
        size: 56
        name: disc.status === "connecting" ? "loader" : disc.status === "connected" ? "connected" : "power"
        color: disc.statusColor
        rotation: disc.spinTurn * 360
    }
}
