// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import Vantrel

// The settings screen, opened over the home screen: the version and the update
// check, the console's web site, what the agent holds of the connection, and how
// the app lives on the desktop, with the ways to the agent's log and to the
// network diagnosis. Its back control asks the opener to close it; all state
// lives in ConfigPageState.
StackPage {
    id: page

    property AgentService agentService
    readonly property alias state: configState

    signal backRequested()
    // The user asked for the agent's log, a page over this one.
    signal logRequested()
    // The user asked for the network diagnosis, a page over this one.
    signal diagnosisRequested()

    ConfigPageState {
        id: configState
        agentService: page.agentService
        onToastRequested: (text, variant) => page.results.toast(text, variant)
        onUpdateFound: info => page.results.offerUpdate(info)
    }
    DesktopOptions {
        id: desktopOptions
        onWriteFailed: message => page.results.toast(message, "error")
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
        objectName: "configScroller"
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

            KitCard {
                objectName: "desktopCard"
                Layout.fillWidth: true
                title: "桌面"
                padding: 12

                SettingRow {
                    objectName: "keepRunningRow"
                    Layout.fillWidth: true
                    iconName: "monitor"
                    title: "关闭窗口后在托盘中继续运行"
                    subtitle: "代理运行时关闭窗口，应用留在托盘中"
                    // Without a tray, closing the window always ends the app.
                    enabled: desktopOptions.trayAvailable
                    note: desktopOptions.trayAvailable ? "" : "此桌面没有系统托盘"
                    trailingWidth: keepRunningSwitch.implicitWidth

                    KitSwitch {
                        id: keepRunningSwitch
                        objectName: "keepRunningSwitch"
                        anchors.centerIn: parent
                        label: "关闭窗口后在托盘中继续运行"
                        checked: desktopOptions.keepRunningInTray && desktopOptions.trayAvailable
                        onClicked: desktopOptions.keepRunningInTray = !checked
                    }
                }
                SettingRow {
                    objectName: "notificationsRow"
                    Layout.fillWidth: true
                    iconName: "bell"
                    title: "连接状态通知"
                    subtitle: "代理连接成功或断开时通知我"
                    trailingWidth: notificationsSwitch.implicitWidth

                    KitSwitch {
                        id: notificationsSwitch
                        objectName: "notificationsSwitch"
                        anchors.centerIn: parent
                        label: "连接状态通知"
                        checked: desktopOptions.connectionNotifications
                        onClicked: desktopOptions.connectionNotifications = !checked
                    }
                }
                SettingRow {
                    objectName: "loginStartupRow"
                    Layout.fillWidth: true
                    iconName: "power"
                    title: "开机时启动"
                    subtitle: "登录系统后在托盘中启动"
                    trailingWidth: loginStartupSwitch.implicitWidth

                    KitSwitch {
                        id: loginStartupSwitch
                        objectName: "loginStartupSwitch"
                        anchors.centerIn: parent
                        label: "开机时启动"
                        checked: configState.loginStartup
                        onClicked: configState.setLoginStartup(!checked)
                    }
                }
                SettingRow {
                    objectName: "logRow"
                    Layout.fillWidth: true
                    iconName: "fileText"
                    title: "运行日志"
                    subtitle: "查看代理最近的运行记录"
                    clickable: true
                    onClicked: page.logRequested()

                    KitIcon {
                        anchors.centerIn: parent
                        name: "chevronRight"
                        size: 16
                        color: Theme.mutedForeground
                    }
                }
                SettingRow {
                    objectName: "diagnosisRow"
                    Layout.fillWidth: true
                    iconName: "activity"
                    title: "网络诊断"
                    subtitle: "逐步检查到控制台的连接"
                    clickable: true
                    onClicked: page.diagnosisRequested()

                    KitIcon {
                        anchors.centerIn: parent
                        name: "chevronRight"
                        size: 16
                        color: Theme.mutedForeground
                    }
                }
            }
        }
    }
}
