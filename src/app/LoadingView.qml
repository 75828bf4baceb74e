// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import QtQuick.Controls

// Shown once, while the stored sign-in is read: a spinner and nothing else.
Item {
    BusyIndicator {
        objectName: "loadingIndicator"
        anchors.centerIn: parent
        running: true
    }
}
