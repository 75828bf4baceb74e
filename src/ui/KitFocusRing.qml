// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import Vantrel

// The ring a control draws around itself while it has keyboard focus; placed
// inside the control's background, which it surrounds by two pixels.
Rectangle {
    anchors.fill: parent
    anchors.margins: -3
    radius: Theme.radius
    color: "transparent"
    border.width: 2
    border.color: Theme.ring
}
