// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "no_answer_notice.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

#include <cstdio>

namespace NoAnswerNotice {

QString text()
{
    return QStringLiteral("Vantrel 已在运行，但没有响应，可能正在退出。这次没有打开新的窗口，请稍后再试。");
}

std::unique_ptr<QMessageBox> box()
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Warning, QStringLiteral("Vantrel"), text(), QMessageBox::Ok);
    // Qt's default format would guess from the text whether it is markup.
    box->setTextFormat(Qt::PlainText);
    box->button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    return box;
}

void tell()
{
    std::fputs((text() + u'\n').toUtf8().constData(), stderr);
    std::fflush(stderr);
    // A message box needs a QApplication. With a plainer application object, or none, the cast
    // gives null and the line on standard error is the whole notice.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        box()->exec();
}

}
