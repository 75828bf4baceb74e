// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import QtQuick.Controls.Basic as Basic
import Vantrel

// What the root shows while signed in: the home screen at the bottom of a page
// stack, so that the screens it opens go over it and it keeps its state below them.
Basic.StackView {
    id: stack

    required property AgentService agentService

    signal logoutRequested()
    function showError(text: string) { home.showError(text); }

    initialItem: HomePage {
        id: home
        objectName: "homePage"
        agentService: stack.agentService
        onLogoutRequested: stack.logoutRequested()
        onToastRequested: (text, variant) => messages.showToast(text, variant)
        onUpdateOffered: info => messages.offerUpdate(info)
    }

    WindowMessages { id: messages }
}
