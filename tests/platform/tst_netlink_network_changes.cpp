// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "agent/local_addresses.h"
#include "platform/netlink_network_changes.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <sched.h>

// The kernel's announcements as the app receives them, in a network namespace of
// this test's own: its addresses and links change without touching the machine's.
// Needs the right to make a namespace (root, as the test machine runs); skipped
// elsewhere.
class TestNetlinkNetworkChanges : public QObject
{
    Q_OBJECT

    static QString ip(const QStringList &arguments)
    {
        QProcess process;
        process.start(QStringLiteral("ip"), arguments);
        if (!process.waitForFinished(10000))
            return QStringLiteral("ip did not finish");
        return process.exitCode() == 0 ? QString() : QString::fromLocal8Bit(process.readAllStandardError());
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (::unshare(CLONE_NEWNET) != 0)
            QSKIP("no right to make a network namespace");
        const QString why
            = ip({ QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"), QStringLiteral("up") });
        if (why == QLatin1String("ip did not finish") || why.contains(QLatin1String("No such file")))
            QSKIP("the ip tool is missing");
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }

    // Each kind of change is announced, and what the app then reads is the new state.
    void announcesEachChange_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QStringList>("addressesAfter");
        QTest::newRow("address added") << QStringList { "addr", "add", "10.77.0.1/32", "dev", "lo" }
                                       << QStringList { "10.77.0.1" };
        QTest::newRow("second address") << QStringList { "addr", "add", "192.168.77.2/24", "dev", "lo" }
                                        << QStringList { "10.77.0.1", "192.168.77.2" };
        QTest::newRow("address removed") << QStringList { "addr", "del", "10.77.0.1/32", "dev", "lo" }
                                         << QStringList { "192.168.77.2" };
        // The address stays configured on a link that is down.
        QTest::newRow("link down") << QStringList { "link", "set", "lo", "down" } << QStringList { "192.168.77.2" };
        QTest::newRow("link up") << QStringList { "link", "set", "lo", "up" } << QStringList { "192.168.77.2" };
    }
    void announcesEachChange()
    {
        QFETCH(QStringList, command);
        QFETCH(QStringList, addressesAfter);
        NetlinkNetworkChanges changes;
        QSignalSpy changed(&changes, &NetworkChanges::changed);
        const QString why = ip(command);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QTRY_VERIFY(changed.count() >= 1);
        QCOMPARE(LocalAddresses::ipv4(), addressesAfter);
    }

    // A burst is read in one go: fewer announcements than changes, never none.
    void burstIsAnnouncedWithoutLoss()
    {
        NetlinkNetworkChanges changes;
        QSignalSpy changed(&changes, &NetworkChanges::changed);
        for (int address = 1; address <= 20; ++address) {
            const QString why = ip({ "addr", "add", QStringLiteral("10.78.0.%1/32").arg(address), "dev", "lo" });
            QVERIFY2(why.isEmpty(), qPrintable(why));
        }
        QTRY_VERIFY(changed.count() >= 1);
        QVERIFY(changed.count() < 20);
        QCOMPARE(LocalAddresses::ipv4().size(), 21);
    }
};

QTEST_GUILESS_MAIN(TestNetlinkNetworkChanges)
#include "tst_netlink_network_changes.moc"
