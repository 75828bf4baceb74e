// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "fake_core.h"

#include "agent/agent_core_error.h"
#include "agent/agent_core_ffi.h"
#include <QScopeGuard>

#include <QCoreApplication>
#include <QFile>
#include <QTest>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <limits>
#include <new>

namespace {
// Set to a size: the next allocation of exactly that many bytes fails, as when
// memory runs out part-way.
std::atomic<std::size_t> failingAllocationSize { 0 };
}

// The process's allocator, with the one failure above; delete pairs with it.
void *operator new(std::size_t size)
{
    std::size_t failing = size;
    // The exchange overwrites its first argument with the stored value when the sizes differ, so
    // it works on a copy and size stays intact for malloc. A match resets the stored size to 0, so
    // one request fails and the next of that size goes through. Zero means disarmed, which is why
    // a request for 0 bytes must not be compared.
    if (size != 0 && failingAllocationSize.compare_exchange_strong(failing, 0))
        throw std::bad_alloc();
    // malloc(0) may return null, which would look like exhausted memory, while operator new must
    // give a pointer even for 0 bytes.
    if (void *memory = std::malloc(size != 0 ? size : 1))
        return memory;
    throw std::bad_alloc();
}
void operator delete(void *memory) noexcept
{
    std::free(memory);
}
// The compiler may pick this sized form for a delete, so it too must hand the block to free,
// matching the malloc above.
void operator delete(void *memory, std::size_t) noexcept
{
    std::free(memory);
}

using Call = std::function<void(AgentCoreFFI &)>;
Q_DECLARE_METATYPE(Call)

namespace {
// Turns a function name from a data table into the bridge call that reaches it. A name not listed
// falls through to getVersion, so a new function needs its own branch. The answers are dropped;
// callers look at exceptions and at the fake's counts.
Call operation(const QByteArray &function)
{
    if (function == "StartAgent")
        return [](AgentCoreFFI &core) { core.startAgent(Json { { "server", "http://127.0.0.1:1" } }); };
    if (function == "StopAgent")
        return [](AgentCoreFFI &core) { core.stopAgent(); };
    if (function == "GetStatus")
        return [](AgentCoreFFI &core) { core.getStatus(); };
    if (function == "GetLogs")
        return [](AgentCoreFFI &core) { core.getLogs(0); };
    return [](AgentCoreFFI &core) { core.getVersion(); };
}

// Returns the load error's message, or an empty string once the bridge has opened; other
// exceptions pass through. The chosen file matters just while no bridge exists, so call this after
// a drop or a failed load.
QString loadErrorFor(const char *fileName)
{
    FakeCore::useAsAgentCore(fileName);
    try {
        AgentCoreFFI::instance();
    } catch (const AgentCoreLoadError &e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}
}

class TestAgentCoreFFI : public QObject
{
    Q_OBJECT

    FakeCore _fake;

private Q_SLOTS:
    void init()
    {
        // Choosing a name is not enough, because an existing bridge keeps its library whatever
        // name is set later. The reset matters since tests compare absolute counts, such as
        // exactly one free.
        FakeCore::dropAgentCore();
        FakeCore::useAsAgentCore();
        _fake.reset();
    }

    void cleanup()
    {
        // Whatever a test did, no library string may stay with us or come back twice.
        QCOMPARE(_fake.outstandingStrings(), 0);
        QCOMPARE(_fake.badFreeCount(), 0);
    }

    void cleanupTestCase() { FakeCore::dropAgentCore(); }

    void instanceIsMadeOnce()
    {
        AgentCoreFFI &first = AgentCoreFFI::instance();
        // Another request must not open anything again: a name that cannot load proves it.
        FakeCore::useAsAgentCore("libvantrel_absent_for_test.so");
        AgentCoreFFI &second = AgentCoreFFI::instance();
        QCOMPARE(&second, &first);
        second.getStatus();
        QCOMPARE(_fake.callCount("GetStatus"), 1);
    }

    void missingLibraryFailsUntilItIsThere()
    {
        // The process id keeps test runs going on at the same time from sharing this file.
        const QByteArray name
            = "libvantrel_fake_late_" + QByteArray::number(QCoreApplication::applicationPid()) + ".so";
        const QString late = QString::fromUtf8(FakeCore::libraryDirectory() + '/' + name);
        // A leftover from an earlier process with the same id would let the first load succeed.
        QFile::remove(late);

        const QString error = loadErrorFor(name.constData());
        QVERIFY2(error.startsWith(QStringLiteral("无法加载代理核心库 ") + name), qPrintable(error));
        // Sections count from 0, so this is everything after the first full-width colon.
        QVERIFY2(!error.section(QStringLiteral("："), 1).isEmpty(), qPrintable(error)); // the loader's own text
        QVERIFY(loadErrorFor(name.constData()).startsWith(QStringLiteral("无法加载")));

        QVERIFY(QFile::copy(QString::fromUtf8(FakeCore::libraryDirectory() + '/' + FakeCore::fileName()), late));
        // A failed QCOMPARE returns from the function at once, so removing the copy is tied to
        // leaving the scope.
        const auto removeLate = qScopeGuard([&] { QFile::remove(late); });
        QCOMPARE(loadErrorFor(name.constData()), QString());
        QCOMPARE(AgentCoreFFI::instance().getVersion(), QStringLiteral("0.0.0-fake"));
    }

    void missingFunctionStoresNoInstance()
    {
        const QString error = loadErrorFor(FakeCore::withoutFreeFileName());
        QVERIFY2(error.contains(QStringLiteral("缺少函数 FreeCString")), qPrintable(error));
        // The next request starts over from the library.
        QCOMPARE(loadErrorFor(FakeCore::fileName()), QString());
    }

    void everyAnswerIsReleasedOnce_data()
    {
        QTest::addColumn<QByteArray>("function");
        for (const char *function : { "StartAgent", "StopAgent", "GetStatus", "GetLogs", "GetVersion" })
            QTest::newRow(function) << QByteArray(function);
    }
    void everyAnswerIsReleasedOnce()
    {
        QFETCH(QByteArray, function);
        operation(function)(AgentCoreFFI::instance());
        QCOMPARE(_fake.callCount(function.constData()), 1);
        QCOMPARE(_fake.freeCount(), 1);
    }

    void malformedAnswerFails_data()
    {
        QTest::addColumn<QByteArray>("function");
        QTest::addColumn<bool>("isNull");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("frees");
        // These tags tell the test which exception type to expect, since a column cannot hold a
        // type. The frees column is 0 for NULL, where there is no string to give back, and 1 for a
        // string, even a rejected one.
        const QString answerError = QStringLiteral("answer");
        const QString parseError = QStringLiteral("parse");
        QTest::newRow("NULL start") << QByteArray("StartAgent") << true << QByteArray() << answerError << 0;
        QTest::newRow("NULL version") << QByteArray("GetVersion") << true << QByteArray() << answerError << 0;
        // The byte ff never occurs in UTF-8. Expecting the answer error, not the parse error, pins
        // down that the encoding is checked before the JSON is parsed.
        QTest::newRow("invalid UTF-8 status")
            << QByteArray("GetStatus") << false << QByteArray("{\"running\":\"\xff\"}") << answerError << 1;
        // The bytes e4 b8 begin a three-byte character whose last byte is missing.
        QTest::newRow("truncated UTF-8 version")
            << QByteArray("GetVersion") << false << QByteArray("1.0\xe4\xb8") << answerError << 1;
        // This parses as JSON but is not an object, so it counts as a bad answer and not as a
        // parse error.
        QTest::newRow("array start") << QByteArray("StartAgent") << false << QByteArray("[\"status\"]") << answerError
                                     << 1;
        QTest::newRow("string stop") << QByteArray("StopAgent") << false << QByteArray("\"stopped\"") << answerError
                                     << 1;
        QTest::newRow("not JSON logs") << QByteArray("GetLogs") << false << QByteArray("logs: a") << parseError << 1;
        QTest::newRow("empty status") << QByteArray("GetStatus") << false << QByteArray("") << parseError << 1;
    }
    void malformedAnswerFails()
    {
        QFETCH(QByteArray, function);
        QFETCH(bool, isNull);
        QFETCH(QByteArray, answer);
        QFETCH(QString, error);
        QFETCH(int, frees);
        // NULL needs its own flag because an empty answer is a separate case: a string of length 0
        // that must still be freed.
        if (isNull)
            _fake.setNullAnswer(function.constData());
        else
            _fake.setAnswer(function.constData(), answer);

        const Call call = operation(function);
        if (error == QStringLiteral("answer"))
            QVERIFY_THROWS_EXCEPTION(AgentCoreAnswerError, call(AgentCoreFFI::instance()));
        else
            QVERIFY_THROWS_EXCEPTION(Json::parse_error, call(AgentCoreFFI::instance()));
        QCOMPARE(_fake.freeCount(), frees);
    }

    // The copy of the library's string throws (memory ran out): the string still
    // goes back to the library, once.
    void answerReleasedWhenTheCopyFails()
    {
        const QByteArray text = "{\"logs\":[\"" + QByteArray(4000, 'x') + "\"],\"offset\":1}";
        _fake.setAnswer("GetLogs", text);
        // The text before the x run has 10 bytes and the text after it 14, so the whole is 4024
        // bytes and a copy with its terminating NUL asks for 4025. Arming comes after setAnswer,
        // whose own allocations could otherwise use the failure up.
        failingAllocationSize = std::size_t(text.size()) + 1;
        QVERIFY_THROWS_EXCEPTION(std::bad_alloc, AgentCoreFFI::instance().getLogs(0));
        QCOMPARE(failingAllocationSize.load(), std::size_t(0)); // the copy did ask for that much
        QCOMPARE(_fake.freeCount(), 1);
    }

    void startPassesCompactConfig()
    {
        const Json config { { "server", "https://控制台.example" }, { "token", "t" },
            { "connect_ip", Json::array({ "10.0.0.2" }) } };
        // The keys must come out in the order they were inserted, without spaces, and with the
        // non-ASCII host name as plain UTF-8 instead of escapes.
        const QByteArray expected = R"({"server":"https://控制台.example","token":"t","connect_ip":["10.0.0.2"]})";
        AgentCoreFFI::instance().startAgent(config);
        QCOMPARE(_fake.lastConfig(), expected);
    }

    void answerIsReturnedWhole()
    {
        const QByteArray text = R"({"error":"已在运行","status":"started","extra":[1]})";
        _fake.setAnswer("StartAgent", text);
        const Json answer = AgentCoreFFI::instance().startAgent(Json::object());
        // The dump can equal the input byte for byte because the text is already compact and key
        // order survives; sorted keys would put extra before status.
        QCOMPARE(QByteArray::fromStdString(answer.dump()), text);
    }

    void versionIsExactText()
    {
        // The literal is split because a hex escape takes every hex digit that follows: joined,
        // the last one would read as bf1. The byte order mark, the trailing space and the newline
        // must all come back untrimmed.
        _fake.setAnswer("GetVersion",
            "\xef\xbb\xbf"
            "1.2.3-测试 \n");
        QCOMPARE(AgentCoreFFI::instance().getVersion(), QStringLiteral("\ufeff1.2.3-测试 \n"));
    }

    void textEndsAtFirstNul()
    {
        // The length is given because the constructor would otherwise stop at the NUL: 16 bytes of
        // JSON, the NUL and 7 bytes of garbage make 24.
        _fake.setAnswer("GetStatus", QByteArray("{\"running\":true}\0garbage", 24));
        QCOMPARE(
            QByteArray::fromStdString(AgentCoreFFI::instance().getStatus().dump()), QByteArray("{\"running\":true}"));
    }

    void logsOffsetKeepsLow32Bits_data()
    {
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<qint32>("passed");
        QTest::newRow("zero") << qint64(0) << 0;
        QTest::newRow("small") << qint64(12) << 12;
        QTest::newRow("int32 max") << qint64(std::numeric_limits<qint32>::max()) << std::numeric_limits<qint32>::max();
        // Bit 31 alone is the sign bit of a 32-bit integer, so 2^31 arrives as -2147483648. In the
        // next rows 32 set bits read as -1, and 2^32 + 5 loses its top bit and leaves 5.
        QTest::newRow("2^31") << (qint64(1) << 31) << std::numeric_limits<qint32>::min();
        QTest::newRow("2^32 - 1") << ((qint64(1) << 32) - 1) << -1;
        QTest::newRow("2^32 + 5") << ((qint64(1) << 32) + 5) << 5;
    }
    void logsOffsetKeepsLow32Bits()
    {
        QFETCH(qint64, offset);
        QFETCH(qint32, passed);
        AgentCoreFFI::instance().getLogs(offset);
        QCOMPARE(_fake.lastLogsOffset(), passed);
    }
};

QTEST_GUILESS_MAIN(TestAgentCoreFFI)
#include "tst_agent_core_ffi.moc"
