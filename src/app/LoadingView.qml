import QtQuick
import QtQuick.Controls

// Shown once, while the stored sign-in is read: a spinner and nothing else.
Item {
    BusyIndicator {
        objectName: "loadingIndicator"
        anchors.centerIn: parent
        running: true
    }
}
