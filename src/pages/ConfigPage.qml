// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import Vantrel

// The settings screen, opened over the home screen: the version and the update
// check, the console's web site, and what the agent holds of the connection. Its
// back control asks the opener to close it; all state lives in ConfigPageState.
Rectangle {
    id: page

    property AgentService agentService
    readonly property alias state: configState

    signal backRequested()

    color: Theme.background

    ConfigPageState {
        id: configState
        agentService: page.agentService
        onToastRequested: (text, variant) => toast.show(text, variant)
        onUpdateFound: info => updateDialog.offer(info)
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

    Flickable {
        id: scroller
        anchors.top: titleBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.topMargin: 8
        clip: true
        contentWidth: width
        contentHeight: column.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        Basic.ScrollBar.vertical: Basic.ScrollBar { objectName: "configScrollBar" }

        ColumnLayout {
            id: column
            width: Math.min(600, scroller.width - 32)
            x: (scroller.width - width) / 2
            y: 8
            spacing: 16

            KitCard {
                objectName: "aboutCard"
                Layout.fillWidth: true
                title: "关于"
                padding: 12

                SettingRow {
                    objectName: "versionRow"
                    Layout.fillWidth: true
                    iconName: "tag"
                    title: "当前版本"
                    subtitle: configState.versionText
                }
                SettingRow {
                    objectName: "updateRow"
                    Layout.fillWidth: true
                    iconName: "download"
                    title: "检查更新"
                    subtitle: "从服务器获取最新版本"
                    clickable: true
                    enabled: !configState.checking
                    onClicked: configState.checkUpdate()

                    KitBusyIndicator {
                        objectName: "updateRing"
                        anchors.centerIn: parent
                        visible: configState.checking
                        size: 16
                        strokeWidth: 3 // 2 px at 16 px
                        color: Theme.mutedForeground
                    }
                    KitIcon {
                        objectName: "updateIcon"
                        anchors.centerIn: parent
                        visible: !configState.checking
                        name: "refresh"
                        size: 16
                        color: Theme.mutedForeground
                    }
                }
                SettingRow {
                    objectName: "websiteRow"
                    Layout.fillWidth: true
                    iconName: "globe"
                    title: "官网"
                    subtitle: configState.websiteUrl
                    clickable: true
                    onClicked: configState.openWebsite()

                    KitIcon {
                        anchors.centerIn: parent
                        name: "externalLink"
                        size: 16
                        color: Theme.mutedForeground
                    }
                }
            }

            KitCard {
                objectName: "connectionCard"
                Layout.fillWidth: true
                title: "连接"
                padding: 12

                SettingRow {
                    objectName: "consoleRow"
                    Layout.fillWidth: true
                    iconName: "server"
                    title: "控制台地址"
                    subtitle: configState.consoleAddress.length > 0 ? configState.consoleAddress : "未配置"
                }
                SettingRow {
                    objectName: "tokenRow"
                    Layout.fillWidth: true
                    iconName: "key"
                    title: "代理令牌"
                    subtitle: configState.tokenSaved ? "已保存" : "未保存"
                }
                SettingRow {
                    objectName: "nodeIdRow"
                    Layout.fillWidth: true
                    iconName: "monitor"
                    title: "节点标识"
                    subtitle: configState.nodeId.length > 0 ? configState.nodeId : "尚未生成"
                    clickable: configState.nodeId.length > 0
                    hint: "点击复制"
                    onClicked: configState.copyNodeId()

                    KitIcon {
                        anchors.centerIn: parent
                        visible: configState.nodeId.length > 0
                        name: "copy"
                        size: 16
                        color: Theme.mutedForeground
                    }
                }
            }
        }
    }

    KitToast {
        id: toast
        objectName: "toast"
    }
    UpdateDialog { id: updateDialog }
}
