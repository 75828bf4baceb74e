// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import Vantrel

// The agent's recent log lines, opened from the settings screen: read-only text
// that selects and copies by mouse and keyboard, follows new lines while the user
// is at its end and stays where the user reads otherwise; "复制" and "导出". All
// state lives in LogPageState.
StackPage {
    id: page

    property AgentService agentService
    readonly property alias state: logState
    readonly property alias scroller: scroller

    // Where the text was scrolled as the lines changed: the text area scrolls to
    // its cursor while the text changes, which is not where the user reads.
    property bool _wasAtEnd: true
    property real _contentYBefore: 0

    signal backRequested()

    function _atEnd(): bool {
        return scroller.contentY >= scroller.contentHeight - scroller.height - 2;
    }

    LogPageState {
        id: logState
        agentService: page.agentService
        document: logText.textDocument
        onToastRequested: (text, variant) => page.results.toast(text, variant)
        onReplaceAsked: question => exportDialogs.askReplace(question)
        onAboutToChange: {
            page._wasAtEnd = page._atEnd();
            page._contentYBefore = scroller.contentY;
        }
        onLinesChanged: removedHeight => {
            const bottom = Math.max(0, scroller.contentHeight - scroller.height);
            scroller.contentY = page._wasAtEnd ? bottom
                                : Math.min(bottom, Math.max(0, page._contentYBefore - removedHeight));
        }
    }

    RowLayout {
        id: titleBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 12
        spacing: 8

        KitIconButton {
            objectName: "logBackButton"
            iconName: "arrowLeft"
            label: "返回"
            onClicked: page.backRequested()
        }
        Basic.Label {
            Layout.fillWidth: true
            text: "运行日志"
            textFormat: Text.PlainText
            font.pixelSize: 20
            font.weight: Font.DemiBold
            color: Theme.foreground
            elide: Text.ElideRight
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        KitButton {
            objectName: "copyButton"
            variant: "outline"
            iconName: "copy"
            text: "复制"
            enabled: logState.lineCount > 0
            onClicked: logState.copy(logText.selectionStart, logText.selectionEnd)
        }
        KitButton {
            objectName: "exportButton"
            variant: "outline"
            iconName: "download"
            text: "导出"
            enabled: logState.lineCount > 0
            onClicked: exportDialogs.open()
        }
    }

    Rectangle {
        anchors.top: titleBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
        radius: Theme.radius
        color: "transparent"
        border.width: 1
        border.color: Theme.border

        Basic.ScrollView {
            id: scrollView
            anchors.fill: parent
            anchors.margins: 1
            visible: logState.lineCount > 0

            Flickable {
                id: scroller
                objectName: "logScroller"
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                contentWidth: width
                contentHeight: logText.implicitHeight

                Basic.TextArea.flickable: Basic.TextArea {
                    id: logText
                    objectName: "logText"
                    readOnly: true
                    selectByMouse: true
                    selectByKeyboard: true
                    persistentSelection: true
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.WrapAnywhere
                    font.family: "monospace"
                    font.pixelSize: 13
                    color: Theme.foreground
                    selectionColor: Theme.selection
                    selectedTextColor: Theme.foreground
                    padding: 12
                    background: null
                    Accessible.name: "运行日志"
                    Accessible.readOnly: true
                }
            }
        }

        Basic.Label {
            objectName: "emptyText"
            anchors.centerIn: parent
            width: parent.width - 48
            visible: logState.lineCount === 0
            text: "暂无日志。启动代理后，它的运行记录会显示在这里。"
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.pixelSize: 14
            color: Theme.mutedForeground
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    FileExportDialogs {
        id: exportDialogs
        title: "导出运行日志"
        currentFile: logState.defaultFile
        onFileChosen: file => logState.exportTo(file)
        onReplaceConfirmed: logState.replaceExisting()
        // Escape and a click outside keep the file too.
        onReplaceClosed: logState.keepExisting()
    }
}
