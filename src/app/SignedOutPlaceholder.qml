// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import Vantrel

Item {
    Text {
        anchors.centerIn: parent
        text: "请登录"
        textFormat: Text.PlainText
        font.pixelSize: 18
        color: Theme.foreground
    }
}
