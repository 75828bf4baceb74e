// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import Vantrel

// The site's logo in a 64 x 64 area: a fetched SVG, a raster image loaded by the
// image component, an empty area while either loads, the placeholder otherwise.
Rectangle {
    id: logo

    required property LoginPageState loginState
    readonly property bool _imageFailed: image.status === Image.Error

    implicitWidth: 64
    implicitHeight: 64
    radius: 12
    color: placeholder.visible ? Theme.secondary : "transparent"
    clip: true
    Accessible.role: Accessible.Graphic
    Accessible.name: logo.loginState.siteName.length > 0 ? logo.loginState.siteName : "Vantrel"

    KitIcon {
        id: placeholder
        objectName: "logoPlaceholder"
        anchors.centerIn: parent
        size: 56
        name: "logo"
        visible: logo.loginState.logoMode === "placeholder" || (logo.loginState.logoMode === "image" && logo._imageFailed)
    }
    SvgImage {
        objectName: "logoSvg"
        anchors.fill: parent
        visible: logo.loginState.logoMode === "svg"
        svg: logo.loginState.svgContent
    }
    Image {
        id: image
        objectName: "logoImage"
        anchors.fill: parent
        visible: logo.loginState.logoMode === "image" && !logo._imageFailed
        source: logo.loginState.logoMode === "image" ? logo.loginState.logoUrl : ""
        fillMode: Image.PreserveAspectFit
        sourceSize.width: 128
        sourceSize.height: 128
        asynchronous: true
        smooth: true
    }
}
