// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "captured_output.h"

#include "console/network_access.h"
#include "console/network_error.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QTest>

#include <memory>

namespace {

// An application of this test's own: the test runs without one, so that it can
// ask for the manager before an application exists and after it has gone.
class OwnApplication
{
public:
    OwnApplication()
        : _application(std::make_unique<QCoreApplication>(_argc, _argv))
    { }

    QCoreApplication *get() const { return _application.get(); }
    void end() { _application.reset(); }

private:
    int _argc = 1;
    char _name[19] = "tst_network_access";
    char *_argv[2] = { _name, nullptr };
    std::unique_ptr<QCoreApplication> _application;
};

// One request for the manager: whether it was refused with a NetworkError, and
// what the process wrote meanwhile.
struct Attempt {
    bool refused = false;
    QByteArray written;
};

Attempt askForManager()
{
    Attempt attempt;
    CapturedOutput output;
    try {
        NetworkAccess::manager();
    } catch (const NetworkError &) {
        attempt.refused = true;
    }
    attempt.written = output.bytes();
    return attempt;
}

} // namespace

// The manager is the running application's, and no request is made while none
// runs. A manager made without an application belongs to nobody, and Qt Network
// ties its own clean-up to that missing application: it says so on standard error
// ("QObject::connect(QObject, Unknown): invalid nullptr parameter"), the last
// thing a user would see of an app that ends.
class TestNetworkAccess : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void onlyWhileAnApplicationRuns()
    {
        const Attempt before = askForManager();
        QVERIFY(before.refused);
        QVERIFY2(before.written.isEmpty(), before.written.constData());

        OwnApplication first;
        QNetworkAccessManager *manager = &NetworkAccess::manager();
        QCOMPARE(manager->parent(), first.get());
        QCOMPARE(&NetworkAccess::manager(), manager);
        first.end();
        // The application took its manager with it, and none is made again.
        const Attempt after = askForManager();
        QVERIFY(after.refused);
        QVERIFY2(after.written.isEmpty(), after.written.constData());

        OwnApplication second;
        QCOMPARE(NetworkAccess::manager().parent(), second.get());
    }

    // From the moment the application begins to end, its manager, still there
    // until the application deletes it, takes no request either.
    void noneWhileTheApplicationEnds()
    {
        OwnApplication application;
        NetworkAccess::manager();
        Attempt whileEnding;
        QObject::connect(application.get(), &QObject::destroyed, [&whileEnding] { whileEnding = askForManager(); });
        application.end();
        QVERIFY(whileEnding.refused);
        QVERIFY2(whileEnding.written.isEmpty(), whileEnding.written.constData());
    }
};

QTEST_APPLESS_MAIN(TestNetworkAccess)
#include "tst_network_access.moc"
