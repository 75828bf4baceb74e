// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import Vantrel

// A line icon drawn as vector graphics in one colour, on a 24 x 24 grid.
SvgImage {
    id: icon

    property string name
    property color color: Theme.foreground
    property int size: 16
    // In units of the 24 x 24 grid: 2 draws 2 px lines at 24 px.
    property real strokeWidth: 2

    readonly property var _paths: ({
        "mail": "M4 4h16a2 2 0 0 1 2 2v12a2 2 0 0 1-2 2H4a2 2 0 0 1-2-2V6a2 2 0 0 1 2-2z M22 7l-10 6L2 7",
        "lock": "M5 11h14a2 2 0 0 1 2 2v7a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2v-7a2 2 0 0 1 2-2z M7 11V7a5 5 0 0 1 10 0v4",
        "user": "M12 4a4 4 0 1 1 0 8a4 4 0 1 1 0-8z M4 21v-1a7 7 0 0 1 7-7h2a7 7 0 0 1 7 7v1",
        "code": "M4 9h16 M4 15h16 M10 3L8 21 M16 3l-2 18",
        "info": "M12 2a10 10 0 1 1 0 20a10 10 0 1 1 0-20z M12 16v-4 M12 8h.01",
        "error": "M12 2a10 10 0 1 1 0 20a10 10 0 1 1 0-20z M12 8v4 M12 16h.01",
        "logo": "M21 16V8a2 2 0 0 0-1-1.73l-7-4a2 2 0 0 0-2 0l-7 4A2 2 0 0 0 3 8v8a2 2 0 0 0 1 1.73l7 4a2 2 0 0 0 2 0l7-4A2 2 0 0 0 21 16z M3.3 7L12 12l8.7-5 M12 22V12",
        "spinner": "M21 12a9 9 0 1 1-6.22-8.56",
        "close": "M18 6L6 18 M6 6l12 12",
        "check": "M20 6L9 17l-5-5",
        "arrowLeft": "M19 12H5 M12 19l-7-7 7-7",
        "refresh": "M21 12a9 9 0 1 1-9-9c2.52 0 4.93 1 6.74 2.74L21 8 M21 3v5h-5",
        "externalLink": "M15 3h6v6 M10 14L21 3 M18 13v6a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2V8a2 2 0 0 1 2-2h6",
        "globe": "M12 2a10 10 0 1 1 0 20a10 10 0 1 1 0-20z M2 12h20 M12 2a15 15 0 0 1 4 10a15 15 0 0 1-4 10a15 15 0 0 1-4-10a15 15 0 0 1 4-10z",
        "tag": "M20.6 13.4l-7.2 7.2a2 2 0 0 1-2.8 0L2 12V2h10l8.6 8.6a2 2 0 0 1 0 2.8z M7 7h.01",
        "server": "M4 2h16a2 2 0 0 1 2 2v4a2 2 0 0 1-2 2H4a2 2 0 0 1-2-2V4a2 2 0 0 1 2-2z M4 14h16a2 2 0 0 1 2 2v4a2 2 0 0 1-2 2H4a2 2 0 0 1-2-2v-4a2 2 0 0 1 2-2z M6 6h.01 M6 18h.01",
        "key": "M7.5 12.5a4.5 4.5 0 1 1 0 9a4.5 4.5 0 1 1 0-9z M10.7 13.8L21 3.5 M16 8.5l3 3 M18.5 6l2 2",
        "monitor": "M4 3h16a2 2 0 0 1 2 2v10a2 2 0 0 1-2 2H4a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2z M8 21h8 M12 17v4",
        "download": "M21 15v4a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2v-4 M7 10l5 5 5-5 M12 15V3",
        "copy": "M11 9h9a2 2 0 0 1 2 2v9a2 2 0 0 1-2 2h-9a2 2 0 0 1-2-2v-9a2 2 0 0 1 2-2z M5 15H4a2 2 0 0 1-2-2V4a2 2 0 0 1 2-2h9a2 2 0 0 1 2 2v1",
        "settings": "M19.23 9.65L21.77 9.86L21.77 14.14L19.23 14.35L18.77 15.45L20.42 17.39L17.39 20.42L15.45 18.77L14.35 19.23L14.14 21.77L9.86 21.77L9.65 19.23L8.55 18.77L6.61 20.42L3.58 17.39L5.23 15.45L4.77 14.35L2.23 14.14L2.23 9.86L4.77 9.65L5.23 8.55L3.58 6.61L6.61 3.58L8.55 5.23L9.65 4.77L9.86 2.23L14.14 2.23L14.35 4.77L15.45 5.23L17.39 3.58L20.42 6.61L18.77 8.55z M12 9a3 3 0 1 1 0 6a3 3 0 1 1 0-6z",
        "logout": "M9 21H5a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2h4 M16 17l5-5-5-5 M21 12H9",
        "power": "M12 2v10 M18.36 6.64a9 9 0 1 1-12.73 0",
        "loader": "M12 2v4 M12 18v4 M4.93 4.93l2.83 2.83 M16.24 16.24l2.83 2.83 M2 12h4 M18 12h4 M4.93 19.07l2.83-2.83 M16.24 7.76l2.83-2.83",
        "connected": "M12 2a10 10 0 1 1 0 20a10 10 0 1 1 0-20z M8 12l3 3 5-6",
        "play": "M7 4l13 8-13 8z",
        "stop": "M6 6h12v12H6z",
        "bell": "M18 8a6 6 0 0 0-12 0c0 7-3 9-3 9h18s-3-2-3-9 M13.73 21a2 2 0 0 1-3.46 0",
        "fileText": "M14 2H6a2 2 0 0 0-2 2v16a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2V8z M14 2v6h6 M16 13H8 M16 17H8 M10 9H8",
        "chevronRight": "M9 18l6-6-6-6",
        "activity": "M22 12h-4l-3 9L9 3l-3 9H2"
    })

    implicitWidth: size
    implicitHeight: size
    svg: '<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24" fill="none" stroke="'
         + icon.color + '" stroke-width="' + icon.strokeWidth + '" stroke-linecap="round" stroke-linejoin="round"><path d="'
         + (icon._paths[icon.name] || "") + '"/></svg>'
    Accessible.ignored: true
}
