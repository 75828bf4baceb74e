// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import Vantrel

// A small spinning arc; it turns only while it is shown.
KitIcon {
    id: spinner

    name: "spinner"
    Accessible.ignored: false
    Accessible.role: Accessible.Animation
    Accessible.name: "加载中"

    RotationAnimator on rotation {
        from: 0
        to: 360
        duration: 800
        loops: Animation.Infinite
        running: spinner.visible
    }
}
