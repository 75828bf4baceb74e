// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import QtQuick.Templates as T
import Vantrel

// A screen of the signed-in page stack. What it has to tell the user goes through
// `results`, which lets it out only while this screen is in front; the window's
// one message place (WindowMessages) shows it.
Rectangle {
    id: screen

    // The page stack this screen is in; none when shown on its own.
    readonly property T.StackView stack: T.StackView.view
    readonly property alias results: results

    signal toastRequested(text: string, variant: string)
    signal updateOffered(info: updateInfo)

    color: Theme.background

    ScreenResults {
        id: results
        inFront: screen.stack === null || screen.stack.currentItem === screen
        onToastShown: (text, variant) => screen.toastRequested(text, variant)
        onUpdateOffered: info => screen.updateOffered(info)
    }
}
