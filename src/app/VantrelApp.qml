// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import Vantrel

// The root of all screens; what it shows follows VantrelAppState.
Item {
    id: root

    readonly property alias state: appState

    VantrelAppState { id: appState }

    Loader {
        anchors.fill: parent
        sourceComponent: appState.agentCoreError.length > 0 ? agentCoreErrorView
                         : !appState.initialized
                         ? (appState.startupError.length > 0 ? startupErrorView : loadingView)
                         : appState.loggedIn ? signedInView : signedOutView
    }

    Component { id: loadingView; LoadingView { objectName: "loadingView" } }
    // qmllint disable unqualified
    Component {
        id: startupErrorView
        StartupErrorView {
            objectName: "startupErrorView"
            errorText: appState.startupError
            onRetryRequested: appState.retry()
        }
    }
    Component {
        id: agentCoreErrorView
        StartupErrorView {
            objectName: "agentCoreErrorView"
            title: "无法加载代理核心库"
            hint: "代理核心库缺失或已损坏。请重新安装应用后重试。"
            // The title says what failed; below it only which file, and why.
            fileName: appState.agentCoreFile
            errorText: appState.agentCoreReason
            onRetryRequested: appState.retryAgentCore()
        }
    }
    Component {
        id: signedOutView
        LoginPage {
            objectName: "signedOutView"
            apiService: appState.apiService
            loginSuccessHandler: appState._onLoginSuccess
        }
    }
    Component {
        id: signedInView
        SignedInView {
            id: signedIn
            objectName: "signedInView"
            agentService: appState.agentService
            onLogoutRequested: appState.logout()

            Connections {
                target: appState
                function onLogoutFailed(error: string) { signedIn.showError(error); }
            }

            Binding {
                target: appState
                property: "homeInView"
                value: signedIn.depth === 1
            }
            // A binding that goes does not give the value back.
            Component.onDestruction: appState.homeInView = false
        }
    }
    // qmllint enable unqualified
}
