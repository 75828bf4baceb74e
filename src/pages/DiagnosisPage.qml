// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import Vantrel

// The network diagnosis, opened from the settings screen: the way to the console
// checked step by step as the page opens, again on request; the report copied or
// exported. Leaving the page cancels what still runs. All state lives in
// DiagnosisPageState.
StackPage {
    id: page

    property AgentService agentService
    readonly property alias state: diagnosisState

    signal backRequested()

    DiagnosisPageState {
        id: diagnosisState
        agentService: page.agentService
        onToastRequested: (text, variant) => page.results.toast(text, variant)
        onReplaceAsked: question => exportDialogs.askReplace(question)
    }
    Component.onCompleted: diagnosisState.run()

    RowLayout {
        id: titleBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 12
        spacing: 8

        KitIconButton {
            objectName: "diagnosisBackButton"
            iconName: "arrowLeft"
            label: "返回"
            onClicked: page.backRequested()
        }
        Basic.Label {
            Layout.fillWidth: true
            text: "网络诊断"
            textFormat: Text.PlainText
            font.pixelSize: 20
            font.weight: Font.DemiBold
            color: Theme.foreground
            elide: Text.ElideRight
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
    }

    Flow {
        id: actions
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: titleBar.bottom
        anchors.margins: 12
        spacing: 8

        KitButton {
            objectName: "rerunButton"
            variant: "outline"
            iconName: "refresh"
            text: "重新诊断"
            enabled: !diagnosisState.running
            onClicked: diagnosisState.run()
        }
        KitButton {
            objectName: "copyReportButton"
            variant: "outline"
            iconName: "copy"
            text: "复制报告"
            enabled: !diagnosisState.running
            onClicked: diagnosisState.copyReport()
        }
        KitButton {
            objectName: "exportReportButton"
            variant: "outline"
            iconName: "download"
            text: "导出诊断报告"
            enabled: !diagnosisState.running
            onClicked: exportDialogs.open()
        }
    }

    Flickable {
        id: scroller
        objectName: "diagnosisScroller"
        anchors.top: actions.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.topMargin: 8
        clip: true
        contentWidth: width
        contentHeight: card.implicitHeight + 24
        boundsBehavior: Flickable.StopAtBounds
        Basic.ScrollBar.vertical: Basic.ScrollBar { }

        KitCard {
            id: card
            objectName: "stepsCard"
            width: Math.min(600, scroller.width - 32)
            x: (scroller.width - width) / 2
            y: 4
            title: "诊断步骤"
            padding: 12

            Repeater {
                model: diagnosisState.steps

                DiagnosisStepRow {
                    required property var modelData
                    required property int index
                    objectName: "step" + (index + 1)
                    Layout.fillWidth: true
                    step: modelData
                }
            }
        }
    }

    FileExportDialogs {
        id: exportDialogs
        title: "导出诊断报告"
        currentFile: diagnosisState.defaultFile
        onFileChosen: file => diagnosisState.exportTo(file)
        onReplaceConfirmed: diagnosisState.replaceExisting()
        onReplaceClosed: diagnosisState.keepExisting()
    }
}
