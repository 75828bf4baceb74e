import QtQuick
import Vantrel

Item {
    Text {
        anchors.centerIn: parent
        text: "请登录"
        textFormat: Text.PlainText
        font.pixelSize: 18
        color: Theme.foreground
    }
}
