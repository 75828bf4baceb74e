// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import QtQuick.Dialogs
import Vantrel

// A screen's export: the save dialog that names the file, and the question
// before a file that is there already is replaced. The screen's state decides
// when to ask; this only shows and answers.
Item {
    id: dialogs

    property string title
    property url currentFile

    signal fileChosen(url file)
    signal replaceConfirmed()
    // The question closed, by either button, Escape or a click outside.
    signal replaceClosed()

    function open() {
        exportDialog.open();
    }
    function askReplace(question: string) {
        replaceDialog.text = question;
        replaceDialog.open();
    }

    FileDialog {
        id: exportDialog
        objectName: "exportDialog"
        title: dialogs.title
        // The page is made before it is pushed into the window, so the dialog
        // would look for its window too early and open nowhere.
        parentWindow: dialogs.Window.window
        fileMode: FileDialog.SaveFile
        defaultSuffix: "txt"
        nameFilters: ["文本文件 (*.txt)", "所有文件 (*)"]
        currentFile: dialogs.currentFile
        // The page asks before replacing a file, whichever dialog named it. Qt 6.4
        // describes neither the property's type nor the flag to qmllint.
        // qmllint disable property type
        options: FileDialog.DontConfirmOverwrite
        // qmllint enable property type
        onAccepted: dialogs.fileChosen(selectedFile)
    }

    KitDialog {
        id: replaceDialog
        objectName: "replaceDialog"
        title: "文件已存在"
        onClosed: dialogs.replaceClosed()

        KitButton {
            objectName: "keepFileButton"
            variant: "outline"
            text: "取消"
            onClicked: replaceDialog.close()
        }
        KitButton {
            objectName: "replaceFileButton"
            variant: "destructive"
            text: "替换"
            onClicked: {
                dialogs.replaceConfirmed();
                replaceDialog.close();
            }
        }
    }
}
