// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import Vantrel

// The home screen: the agent's state, its server and the machine's addresses, and
// the one button that starts or stops it. All state lives in HomePageState; this
// only binds and calls.
StackPage {
    id: page

    required property AgentService agentService
    readonly property alias state: homeState

    // The sign-out button: the root signs out at once, without asking.
    signal logoutRequested()
    // The root could not sign out: the error, where the user asked.
    function showError(text: string) { page.results.toast(text, "error"); }

    HomePageState {
        id: homeState
        agentService: page.agentService
        shown: page.Window.window !== null
        visibleToUser: (page.stack === null || page.stack.currentItem === page)
                       && page.Window.visibility !== Window.Hidden && page.Window.visibility !== Window.Minimized
    }

    RowLayout {
        id: titleBar
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 12
        anchors.leftMargin: 20
        spacing: 4

        Basic.Label {
            Layout.fillWidth: true
            text: "Vantrel"
            textFormat: Text.PlainText
            font.pixelSize: 20
            font.weight: Font.DemiBold
            color: Theme.foreground
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        KitIconButton {
            objectName: "settingsButton"
            iconName: "settings"
            label: "设置"
            onClicked: homeState.openConfig()
        }
        KitIconButton {
            objectName: "logoutButton"
            iconName: "logout"
            label: "退出登录"
            onClicked: page.logoutRequested()
        }
    }

    Flickable {
        id: scroller
        anchors.top: titleBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: Math.max(column.implicitHeight + 48, height)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: column
            width: scroller.width - 48
            x: 24
            y: Math.max(24, (scroller.height - implicitHeight) / 2)
            spacing: 16

            HomeStatusDisc {
                objectName: "statusDisc"
                Layout.alignment: Qt.AlignHCenter
                Layout.margins: 24
                status: homeState.status
                statusText: homeState.statusText
                spinTurn: homeState.spinTurn
            }
            Basic.Label {
                objectName: "statusText"
                Layout.alignment: Qt.AlignHCenter
                text: homeState.statusText
                textFormat: Text.PlainText
                font.pixelSize: 24
                font.weight: Font.DemiBold
                color: homeState.status === "connecting" ? Theme.warning
                     : homeState.status === "connected" ? Theme.success
                     : Theme.mutedForeground
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            KitBadge {
                objectName: "serverBadge"
                Layout.alignment: Qt.AlignHCenter
                Layout.maximumWidth: column.width
                visible: homeState.server.length > 0
                variant: "outline"
                text: homeState.server
            }
            CentredFlow {
                objectName: "addresses"
                Layout.fillWidth: true
                visible: homeState.connectIp.length > 0
                spacing: 8

                // qmllint disable unqualified
                Repeater {
                    model: homeState.connectIp

                    HomeAddressBadge {
                        required property int index
                        required property string modelData
                        objectName: "address_" + index
                        text: modelData
                        onCopyRequested: address => homeState.copyAddress(address)
                    }
                }
                // qmllint enable unqualified
            }
            KitButton {
                objectName: "toggleButton"
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 200
                Layout.topMargin: 8
                text: homeState.isRunning ? "停止" : "启动"
                iconName: homeState.isRunning ? "stop" : "play"
                variant: homeState.isRunning ? "destructive" : "primary"
                onClicked: homeState.toggleAgent()
            }
        }
    }

    Connections {
        target: homeState
        function onToastRequested(text: string, variant: string) { page.results.toast(text, variant); }
        // Over this screen, which keeps its state below it.
        function onConfigRequested() { page.stack?.push(configPage); }
        function onUpdateFound(info: updateInfo) { page.results.offerUpdate(info); }
    }

    // qmllint disable unqualified
    Component {
        id: configPage
        ConfigPage {
            objectName: "configPage"
            agentService: page.agentService
            onBackRequested: page.stack.pop()
            onLogRequested: page.stack.push(logPage)
            onDiagnosisRequested: page.stack.push(diagnosisPage)
            onToastRequested: (text, variant) => page.toastRequested(text, variant)
            onUpdateOffered: info => page.updateOffered(info)
        }
    }
    Component {
        id: logPage
        LogPage {
            objectName: "logPage"
            agentService: page.agentService
            onBackRequested: page.stack.pop()
            onToastRequested: (text, variant) => page.toastRequested(text, variant)
        }
    }
    Component {
        id: diagnosisPage
        DiagnosisPage {
            objectName: "diagnosisPage"
            agentService: page.agentService
            onBackRequested: page.stack.pop()
            onToastRequested: (text, variant) => page.toastRequested(text, variant)
        }
    }
    // qmllint enable unqualified
}
