// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Vantrel

// A modal dialog over a dimmed backdrop: a title, a plain text, lines and the
// buttons given as its children. A click outside or Escape closes it.
Basic.Popup {
    id: dialog

    property string title
    property string text
    // Texts shown one line each, elided at the right when they do not fit (a line
    // break in one ends it too), so that no text from outside, however long, can
    // push the buttons out of the window. Each keeps its whole text for a screen reader.
    property list<string> lines
    default property alias buttons: buttonRow.data

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: parent ? Math.min(parent.width - 48, 420) : 420
    padding: 24
    modal: true
    focus: true
    closePolicy: Basic.Popup.CloseOnEscape | Basic.Popup.CloseOnPressOutside

    T.Overlay.modal: Rectangle {
        objectName: "dialogBackdrop"
        color: Qt.rgba(0, 0, 0, 0.6)
    }

    background: Rectangle {
        radius: Theme.radius + 4
        color: Theme.background
        border.width: 1
        border.color: Theme.border
    }

    // Children of a popup land in its content item.
    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        Basic.Label {
            objectName: dialog.objectName.length > 0 ? dialog.objectName + "Title" : ""
            Layout.fillWidth: true
            text: dialog.title
            textFormat: Text.PlainText
            font.pixelSize: 18
            font.weight: Font.DemiBold
            color: Theme.foreground
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
            Accessible.name: dialog.title
        }
        Basic.Label {
            objectName: dialog.objectName.length > 0 ? dialog.objectName + "Text" : ""
            Layout.fillWidth: true
            visible: dialog.text.length > 0
            text: dialog.text
            textFormat: Text.PlainText
            font.pixelSize: Theme.fontSize
            color: Theme.mutedForeground
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: dialog.text
        }
        // qmllint disable unqualified
        Repeater {
            model: dialog.lines

            Basic.Label {
                id: line

                required property string modelData
                required property int index

                objectName: dialog.objectName.length > 0 ? dialog.objectName + "Line" + line.index : ""
                Layout.fillWidth: true
                text: line.modelData
                textFormat: Text.PlainText
                font.pixelSize: Theme.fontSize
                color: Theme.mutedForeground
                maximumLineCount: 1
                elide: Text.ElideRight
                Accessible.role: Accessible.StaticText
                Accessible.name: line.modelData
            }
        }
        // qmllint enable unqualified
        RowLayout {
            id: buttonRow
            Layout.alignment: Qt.AlignRight
            Layout.topMargin: 8
            spacing: 8
        }
    }
}
