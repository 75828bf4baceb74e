// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import Vantrel

// The site's logo in a 64 x 64 area with rounded corners: the fetched picture
// (SVG or raster), an empty area while it loads, the placeholder otherwise.
Rectangle {
    id: logo

    required property LoginPageState loginState
    readonly property bool _drawn: logo.loginState.logoMode === "svg" || logo.loginState.logoMode === "image"

    implicitWidth: 64
    implicitHeight: 64
    radius: 12
    color: placeholder.visible ? Theme.secondary : "transparent"
    Accessible.role: Accessible.Graphic
    Accessible.name: logo.loginState.siteName.length > 0 ? logo.loginState.siteName : "Vantrel"

    KitIcon {
        id: placeholder
        objectName: "logoPlaceholder"
        anchors.centerIn: parent
        size: 56
        name: "logo"
        visible: logo.loginState.logoMode === "placeholder"
    }
    LogoImage {
        objectName: "logoImage"
        anchors.fill: parent
        radius: logo.radius
        visible: logo._drawn
        picture: logo.loginState.logo
    }
}
