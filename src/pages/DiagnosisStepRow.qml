// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import Vantrel

// One step of the network diagnosis: its state as a mark, its title and time,
// what it found, and under a failure what that means for the user. A screen
// reader reads it as one line, with the advice as its description.
Item {
    id: row

    // A step as DiagnosisPageState gives it.
    property var step: ({})
    readonly property string state: row.step.state ?? "waiting"
    readonly property bool failed: state === "failed"

    implicitHeight: content.implicitHeight + 16

    Accessible.role: Accessible.StaticText
    Accessible.name: row.step.number + ". " + row.step.title + "：" + row.step.stateText
                     + (row.step.time ? "（" + row.step.time + "）" : "")
                     + (row.step.detail ? " — " + row.step.detail : "")
    Accessible.description: row.step.advice ?? ""

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 8
        spacing: 12

        Item {
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 2
            implicitWidth: 18
            implicitHeight: 18

            KitBusyIndicator {
                objectName: row.objectName + "Busy"
                anchors.centerIn: parent
                visible: row.state === "running"
                size: 16
                strokeWidth: 3
                color: Theme.mutedForeground
                Accessible.ignored: true
            }
            KitIcon {
                objectName: row.objectName + "Mark"
                anchors.centerIn: parent
                visible: row.state !== "running"
                size: 18
                name: row.state === "passed" ? "connected" : row.failed ? "error" : "info"
                color: row.state === "passed" ? Theme.success : row.failed ? Theme.destructive : Theme.mutedForeground
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            RowLayout {
                Layout.fillWidth: true
                spacing: 8

                Basic.Label {
                    objectName: row.objectName + "Title"
                    Layout.fillWidth: true
                    text: row.step.number + ". " + row.step.title
                    textFormat: Text.PlainText
                    font.pixelSize: 15
                    color: row.state === "waiting" ? Theme.mutedForeground : Theme.foreground
                    elide: Text.ElideRight
                    Accessible.ignored: true
                }
                Basic.Label {
                    objectName: row.objectName + "State"
                    text: row.step.time ? row.step.stateText + " · " + row.step.time : row.step.stateText
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    color: row.failed ? Theme.destructive : Theme.mutedForeground
                    Accessible.ignored: true
                }
            }
            Basic.Label {
                objectName: row.objectName + "Detail"
                Layout.fillWidth: true
                visible: text.length > 0
                text: row.step.detail ?? ""
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: Theme.mutedForeground
                wrapMode: Text.WrapAnywhere
                Accessible.ignored: true
            }
            Basic.Label {
                objectName: row.objectName + "Advice"
                Layout.fillWidth: true
                visible: text.length > 0
                text: row.step.advice ?? ""
                textFormat: Text.PlainText
                font.pixelSize: 14
                color: Theme.destructive
                wrapMode: Text.Wrap
                Accessible.ignored: true
            }
        }
    }
}
