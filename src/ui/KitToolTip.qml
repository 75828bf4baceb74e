// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import QtQuick.Controls.Basic as Basic
import Vantrel

// The kit's tooltip: plain text on the primary colour.
Basic.ToolTip {
    id: tip

    delay: 500
    padding: 6
    leftPadding: 10
    rightPadding: 10

    contentItem: Text {
        text: tip.text
        textFormat: Text.PlainText
        font.pixelSize: 12
        color: Theme.primaryForeground
        wrapMode: Text.Wrap
    }
    background: Rectangle {
        radius: Theme.radius - 2
        color: Theme.primary
    }
}
