// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vantrel

ApplicationWindow {
    id: window

    width: 420
    height: 720
    minimumWidth: 360
    minimumHeight: 560
    visible: true
    title: "Vantrel"

    Material.theme: Theme.dark ? Material.Dark : Material.Light
    Material.primary: Material.BlueGrey
    Material.accent: Material.BlueGrey
    color: Theme.background

    VantrelApp {
        objectName: "vantrelApp"
        anchors.fill: parent
    }
}
