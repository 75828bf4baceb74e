// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import Vantrel

// The tray as a desktop would draw it, where no tray can be captured: for each
// state of the agent the icon on a panel of the appearance's tone and, below it,
// the menu's entries as the tray model gives them.
Rectangle {
    id: preview

    // One entry per state: { svg, status, toggle, open, quit }.
    required property var states
    required property bool dark
    readonly property color panel: dark ? "#1E293B" : "#E2E8F0"
    readonly property color menu: dark ? "#0F172A" : "#FFFFFF"
    readonly property color text: dark ? "#F8FAFC" : "#020817"
    readonly property color muted: dark ? "#64748B" : "#94A3B8"
    readonly property color line: dark ? "#1E293B" : "#E2E8F0"
    width: row.width + 32
    height: row.height + 32
    color: dark ? "#020817" : "#F8FAFC"

    Row {
        id: row
        x: 16
        y: 16
        spacing: 16

        Repeater {
            model: preview.states

            Column {
                id: column
                required property var modelData
                width: 176
                spacing: 4

                // The panel at its usual height, and the same icon twice as large.
                Rectangle {
                    width: parent.width
                    height: 56
                    radius: 4
                    color: preview.panel

                    Row {
                        anchors.centerIn: parent
                        spacing: 24

                        Repeater {
                            model: [22, 44]

                            // The icon's own drawing, as the tray's icon engine
                            // draws it from the same file.
                            SvgImage {
                                required property int modelData
                                objectName: "trayIcon"
                                anchors.verticalCenter: parent?.verticalCenter
                                width: modelData
                                height: modelData
                                svg: column.modelData.svg
                            }
                        }
                    }
                }
                Rectangle {
                    width: parent.width
                    height: entries.height + 12
                    radius: 6
                    color: preview.menu
                    border.color: preview.line

                    Column {
                        id: entries
                        x: 12
                        y: 6
                        width: parent.width - 24

                        Text { height: 26; verticalAlignment: Text.AlignVCenter; text: column.modelData.status; color: preview.muted; font.pixelSize: 13 }
                        Rectangle { width: parent.width; height: 1; color: preview.line }
                        Text { height: 26; verticalAlignment: Text.AlignVCenter; text: column.modelData.toggle; color: preview.text; font.pixelSize: 13 }
                        Text { height: 26; verticalAlignment: Text.AlignVCenter; text: column.modelData.open; color: preview.text; font.pixelSize: 13 }
                        Rectangle { width: parent.width; height: 1; color: preview.line }
                        Text { height: 26; verticalAlignment: Text.AlignVCenter; text: column.modelData.quit; color: preview.text; font.pixelSize: 13 }
                    }
                }
            }
        }
    }
}
