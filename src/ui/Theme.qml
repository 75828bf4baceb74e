// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

pragma Singleton
import QtQuick

// The slate colour table of the component kit, light or dark as the system is.
// Every colour eases over 200 ms when the system switches.
QtObject {
    id: theme

    readonly property SystemPalette systemPalette: SystemPalette { colorGroup: SystemPalette.Active }
    readonly property bool dark: systemPalette.window.hslLightness < 0.5

    property color background: dark ? "#020817" : "#FFFFFF"
    property color foreground: dark ? "#F8FAFC" : "#020817"
    property color primary: dark ? "#F8FAFC" : "#0F172A"
    property color primaryForeground: dark ? "#0F172A" : "#F8FAFC"
    property color secondary: dark ? "#1E293B" : "#F1F5F9"
    property color secondaryForeground: dark ? "#F8FAFC" : "#0F172A"
    property color mutedForeground: dark ? "#94A3B8" : "#64748B"
    property color destructive: "#EF4444"
    property color destructiveForeground: "#F8FAFC"
    // States that a screen shows in colour: something under way, something good.
    readonly property color warning: "#F59E0B"
    readonly property color success: "#22C55E"
    property color border: dark ? "#1E293B" : "#E2E8F0"
    property color ring: dark ? "#CBD5E1" : "#020817"
    property color selection: dark ? "#355172" : "#B4D7FF"

    readonly property int switchDuration: 200
    readonly property int radius: 8
    readonly property int fontSize: 14

    Behavior on background { ColorAnimation { duration: theme.switchDuration; easing.type: Easing.Linear } }
    Behavior on foreground { ColorAnimation { duration: theme.switchDuration; easing.type: Easing.Linear } }
    Behavior on primary { ColorAnimation { duration: theme.switchDuration; easing.type: Easing.Linear } }
    Behavior on primaryForeground { ColorAnimation { duration: theme.switchDuration; easing.type: Easing.Linear } }
    Behavior on secondary { ColorAnimation { duration: theme.switchDuration; easing.type: Easing.Linear } }
    Behavior on secondaryForeground { ColorAnimation { duration: theme.switchDuration; easing.type: Easing.Linear } }
    Behavior on mutedForeground { ColorAnimation { duration: theme.switchDuration; easing.type: Easing.Linear } }
    Behavior on border { ColorAnimation { duration: theme.switchDuration; easing.type: Easing.Linear } }
    Behavior on ring { ColorAnimation { duration: theme.switchDuration; easing.type: Easing.Linear } }
    Behavior on selection { ColorAnimation { duration: theme.switchDuration; easing.type: Easing.Linear } }
}
