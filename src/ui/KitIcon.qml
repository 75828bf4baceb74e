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
        "check": "M20 6L9 17l-5-5"
    })

    implicitWidth: size
    implicitHeight: size
    svg: '<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24" fill="none" stroke="'
         + icon.color + '" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><path d="'
         + (icon._paths[icon.name] || "") + '"/></svg>'
    Accessible.ignored: true
}
