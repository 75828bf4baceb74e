// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import Vantrel

// The settings screen, opened over the home screen. Its back control asks the
// opener to close it; all state lives in ConfigPageState.
Rectangle {
    id: page

    property AgentService agentService
    readonly property alias state: configState

    signal backRequested()

    color: Theme.background

    ConfigPageState {
        id: configState
        agentService: page.agentService
    }

    RowLayout {
        id: titleBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 12
        spacing: 8

        KitIconButton {
            objectName: "backButton"
            iconName: "arrowLeft"
            label: "返回"
            onClicked: page.backRequested()
        }
        Basic.Label {
            Layout.fillWidth: true
            text: "设置"
            textFormat: Text.PlainText
            font.pixelSize: 20
            font.weight: Font.DemiBold
            color: Theme.foreground
            elide: Text.ElideRight
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
    }
}
