// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "captured_output.h"
#include "no_answer_notice.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// A launch that reached no running copy says why nothing opened: a line on
// standard error, and a box the user closes.
class TestNoAnswerNotice : public QObject
{
    Q_OBJECT

    static QMessageBox *shownBox()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
                return box;
        }
        return nullptr;
    }

private Q_SLOTS:
    void tellsOnStandardErrorAndInABox()
    {
        QString shown;
        QString title;
        // The box is modal: looked for while it runs, and closed as a user does.
        QTimer user;
        user.setInterval(10);
        connect(&user, &QTimer::timeout, this, [&] {
            QMessageBox *box = shownBox();
            if (!box)
                return;
            user.stop();
            shown = box->text();
            title = box->windowTitle();
            QAbstractButton *ok = box->button(QMessageBox::Ok);
            QCOMPARE(ok->text(), QStringLiteral("确定"));
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        user.start();

        QByteArray written;
        {
            CapturedOutput output;
            NoAnswerNotice::tell();
            written = output.bytes();
        }
        user.stop();

        const QString expected
            = QStringLiteral("Vantrel 已在运行，但没有响应，可能正在退出。这次没有打开新的窗口，请稍后再试。");
        QCOMPARE(shown, expected);
        QCOMPARE(title, QStringLiteral("Vantrel"));
        QVERIFY2(written.contains(expected.toUtf8() + '\n'), written.constData());
        QVERIFY(!shownBox());
    }

    void boxShowsTheTextAsPlainText()
    {
        const auto box = NoAnswerNotice::box();
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QCOMPARE(box->icon(), QMessageBox::Warning);
        QCOMPARE(box->buttons().size(), 1);
    }
};

QTEST_MAIN(TestNoAnswerNotice)
#include "tst_no_answer_notice.moc"
