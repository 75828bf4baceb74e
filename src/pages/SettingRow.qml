// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import Vantrel

// One row of a settings card: an icon, a title above a subtitle, and whatever the
// row puts at its right end. Only a `clickable` row takes the pointer, highlighted
// while hovered or pressed, and reads as a button; the others read as their title
// and value. (A plain item, not a control: Qt's controls set their own accessible
// role and would read every row as a button.)
Item {
    id: row

    property string iconName
    property string title
    property string subtitle
    // A line under the subtitle, when there is something to add: why the row
    // cannot be used, for one.
    property string note
    property bool clickable: false
    // Shown while the pointer rests on a clickable row.
    property string hint
    // The room the right-end element takes; an icon's by default.
    property real trailingWidth: 16
    default property alias trailing: trailingSlot.data

    signal clicked()

    function activate() {
        if (row.clickable && row.enabled)
            row.clicked();
    }

    implicitWidth: content.implicitWidth + 24
    implicitHeight: Math.max(56, content.implicitHeight + 16)
    activeFocusOnTab: clickable

    Accessible.role: clickable ? Accessible.Button : Accessible.StaticText
    Accessible.name: clickable ? row.title : row.title + ": " + row.subtitle
    Accessible.description: row.note.length > 0 ? row.subtitle + "\n" + row.note : row.subtitle
    Accessible.focusable: clickable
    Accessible.onPressAction: row.activate()
    Keys.onSpacePressed: row.activate()
    Keys.onReturnPressed: row.activate()
    Keys.onEnterPressed: row.activate()

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: row.clickable && row.enabled && (pointer.pressed || pointer.containsMouse) ? Theme.secondary : "transparent"

        KitFocusRing { visible: row.activeFocus }
    }

    // Below the content, so a control at the right end takes its own clicks.
    MouseArea {
        id: pointer
        anchors.fill: parent
        enabled: row.clickable
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: row.activate()
    }

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        spacing: 12

        KitIcon {
            Layout.alignment: Qt.AlignVCenter
            name: row.iconName
            size: 18
            color: Theme.mutedForeground
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 2

            Basic.Label {
                objectName: row.objectName + "Title"
                Layout.fillWidth: true
                text: row.title
                textFormat: Text.PlainText
                font.pixelSize: 16
                color: Theme.foreground
                elide: Text.ElideRight
                Accessible.ignored: true
            }
            Basic.Label {
                objectName: row.objectName + "Subtitle"
                Layout.fillWidth: true
                text: row.subtitle
                textFormat: Text.PlainText
                font.pixelSize: 14
                color: Theme.mutedForeground
                wrapMode: Text.WrapAnywhere
                Accessible.ignored: true
            }
            Basic.Label {
                objectName: row.objectName + "Note"
                Layout.fillWidth: true
                visible: row.note.length > 0
                text: row.note
                textFormat: Text.PlainText
                font.pixelSize: 14
                color: Theme.mutedForeground
                wrapMode: Text.Wrap
                Accessible.ignored: true
            }
        }
        Item {
            id: trailingSlot
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: row.trailingWidth
            implicitHeight: 16
        }
    }

    KitToolTip {
        visible: row.clickable && pointer.containsMouse && row.hint.length > 0
        text: row.hint
    }
}
