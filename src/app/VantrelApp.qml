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
        sourceComponent: !appState.initialized
                         ? (appState.startupError.length > 0 ? startupErrorView : loadingView)
                         : appState.loggedIn ? signedInView : signedOutView
    }

    Component { id: loadingView; LoadingView { objectName: "loadingView" } }
    Component {
        id: startupErrorView
        // qmllint disable unqualified
        StartupErrorView {
            objectName: "startupErrorView"
            errorText: appState.startupError
            onRetryRequested: appState.retry()
        }
        // qmllint enable unqualified
    }
    Component { id: signedOutView; SignedOutPlaceholder { objectName: "signedOutView" } }
    Component { id: signedInView; SignedInPlaceholder { objectName: "signedInView" } }
}
