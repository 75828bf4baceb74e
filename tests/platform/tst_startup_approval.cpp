// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "platform/startup_approval.h"

#include <QTest>

using Approval = std::optional<QByteArray>;
Q_DECLARE_METATYPE(Approval)

// Start at login on Windows reads "on" only while the user's switch in the Task
// Manager lets the Run entry run; the values are those Windows writes.
class TestStartupApproval : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void allowsRun_data()
    {
        QTest::addColumn<Approval>("approval");
        QTest::addColumn<bool>("allowed");
        // Twelve bytes: the switch, three unused, then a FILETIME once turned off.
        const QByteArray disabledAt = QByteArray::fromHex("9c2b1f5e6d0bdb01");
        QTest::newRow("never touched") << Approval() << true;
        QTest::newRow("empty value") << Approval(QByteArray()) << true;
        QTest::newRow("enabled 02") << Approval(QByteArray::fromHex("020000000000000000000000")) << true;
        QTest::newRow("enabled 06") << Approval(QByteArray::fromHex("060000000000000000000000")) << true;
        QTest::newRow("enabled 00") << Approval(QByteArray::fromHex("00")) << true;
        QTest::newRow("disabled 03") << Approval(QByteArray::fromHex("03000000") + disabledAt) << false;
        QTest::newRow("disabled 07") << Approval(QByteArray::fromHex("07000000") + disabledAt) << false;
        QTest::newRow("disabled 01") << Approval(QByteArray::fromHex("01000000") + disabledAt) << false;
        QTest::newRow("disabled, one byte") << Approval(QByteArray::fromHex("03")) << false;
        QTest::newRow("odd high byte") << Approval(QByteArray::fromHex("ff000000") + disabledAt) << false;
        QTest::newRow("even high byte") << Approval(QByteArray::fromHex("fe000000")) << true;
    }

    void allowsRun()
    {
        QFETCH(Approval, approval);
        QFETCH(bool, allowed);
        QCOMPARE(StartupApproval::allowsRun(approval), allowed);
    }
};

QTEST_GUILESS_MAIN(TestStartupApproval)
#include "tst_startup_approval.moc"
