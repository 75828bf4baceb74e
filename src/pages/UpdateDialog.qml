// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import Vantrel

// The offer of a newer version, the same from every screen: a screen declares one
// and calls offer(info) with the result of its check. The package only opens in
// the user's browser; nothing is remembered when the dialog closes.
KitDialog {
    id: dialog

    property updateInfo info

    function offer(update: updateInfo) {
        dialog.info = update;
        dialog.open();
    }

    objectName: "updateDialog"
    title: "发现新版本"
    // A version file can be anything a server sends, a whole web page too.
    lines: ["最新版本: " + dialog.info.latestVersion, "当前版本: " + dialog.info.currentVersion]

    KitButton {
        objectName: "updateLaterButton"
        variant: "outline"
        text: "稍后"
        onClicked: dialog.close()
    }
    KitButton {
        objectName: "updateDownloadButton"
        visible: dialog.info.downloadUrl.length > 0
        variant: "primary"
        text: "下载更新"
        // Closed first, so that the dialog is gone whatever the browser does.
        onClicked: {
            const url = dialog.info.downloadUrl;
            dialog.close();
            Browser.open(url);
        }
    }
}
