// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import Vantrel

// Tabs as a row of equal segments on a muted track; `tabs` lists { text, value }
// and `current` is the value of the selected one.
Rectangle {
    id: bar

    property var tabs: []
    property string current
    signal selected(string value)

    implicitHeight: 40
    radius: Theme.radius
    color: Theme.secondary
    Accessible.role: Accessible.PageTabList
    Accessible.name: "选项卡"

    RowLayout {
        anchors.fill: parent
        anchors.margins: 4
        spacing: 4

        // qmllint disable unqualified
        Repeater {
            model: bar.tabs

            Basic.TabButton {
                id: tab

                required property var modelData
                readonly property bool selectedTab: tab.modelData.value === bar.current

                objectName: "tab_" + tab.modelData.value
                Layout.fillWidth: true
                Layout.fillHeight: true
                text: tab.modelData.text
                checkable: false
                checked: selectedTab
                font.pixelSize: Theme.fontSize
                font.weight: Font.Medium
                onClicked: bar.selected(tab.modelData.value)

                Accessible.role: Accessible.PageTab
                Accessible.name: tab.text
                Accessible.checkable: true
                Accessible.checked: tab.selectedTab
                Accessible.onPressAction: tab.clicked()

                contentItem: Text {
                    text: tab.text
                    font: tab.font
                    color: tab.selectedTab ? Theme.foreground : Theme.mutedForeground
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                }
                background: Rectangle {
                    radius: Theme.radius - 2
                    color: tab.selectedTab ? Theme.background : "transparent"

                    KitFocusRing { visible: tab.visualFocus }
                }
            }
        }
        // qmllint enable unqualified
    }
}
