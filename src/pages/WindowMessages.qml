// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import QtQuick.Templates as T
import Vantrel

// The one place of a window where toasts and the update offer show, whichever
// screen sent them: a new toast replaces the one showing, and a second offer
// while the dialog is open updates that dialog instead of opening another.
Item {
    id: messages

    function showToast(text: string, variant: string) { toast.show(text, variant); }
    function offerUpdate(info: updateInfo) { updateDialog.offer(info); }

    // Over the whole window, so that a toast stays in sight as screens change.
    KitToast {
        id: toast
        objectName: "toast"
        parent: T.Overlay.overlay
    }
    UpdateDialog { id: updateDialog }
}
