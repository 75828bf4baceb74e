// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import Vantrel

// The root of all screens; what it shows follows VantrelAppState.
Item {
    id: root

    readonly property alias state: appState
    // The screen the state asks for; the loader follows it only when it changes.
    readonly property string screenName: appState.agentCoreError.length > 0 ? "agentCoreErrorView"
                                         : !appState.initialized
                                         ? (appState.startupError.length > 0 ? "startupErrorView" : "loadingView")
                                         : appState.loggedIn ? "signedInView" : "signedOutView"

    // The two screens are loaded by their file, not declared here: declaring them
    // made every start compile both, the settings and log screens under the home
    // screen and the file dialog's module with them, before its first frame.
    function showScreen() {
        switch (root.screenName) {
        case "signedInView":
            screen.setSource(Qt.resolvedUrl("SignedInView.qml"),
                             { objectName: "signedInView", agentService: appState.agentService });
            break;
        case "signedOutView":
            screen.setSource(Qt.resolvedUrl("../pages/LoginPage.qml"),
                             { objectName: "signedOutView", apiService: appState.apiService,
                               loginSuccessHandler: appState._onLoginSuccess });
            break;
        case "agentCoreErrorView":
            screen.sourceComponent = agentCoreErrorView;
            break;
        case "startupErrorView":
            screen.sourceComponent = startupErrorView;
            break;
        default:
            screen.sourceComponent = loadingView;
        }
    }

    onScreenNameChanged: showScreen()
    Component.onCompleted: showScreen()

    VantrelAppState { id: appState }

    Loader {
        id: screen
        anchors.fill: parent
    }

    // The home screen's wiring, by what it sends: the loader's item is whatever
    // screen is shown, which qmllint cannot know.
    // qmllint disable property type
    Connections {
        target: root.screenName === "signedInView" ? screen.item : null
        function onLogoutRequested() { appState.logout(); }
    }
    Connections {
        target: appState
        function onLogoutFailed(error: string) {
            if (root.screenName === "signedInView" && screen.item)
                screen.item.showError(error);
        }
    }
    Binding {
        target: appState
        property: "homeInView"
        value: root.screenName === "signedInView" && screen.item !== null && screen.item.depth === 1
    }
    // qmllint enable property type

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
    // qmllint enable unqualified
}
