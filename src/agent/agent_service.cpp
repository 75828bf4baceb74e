// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "agent/agent_service.h"

#include "agent/agent_answers.h"
#include "agent/agent_core_ffi.h"
#include "agent/local_addresses.h"
#include "common/error_text.h"
#include "common/uncaught_error.h"
#include "console/api_service.h"
#include "platform/platform_services.h"
#include "platform/stored_credentials.h"
#include "platform/stored_keys.h"

#include <QCoroSignal>
#include <QPointer>
#include <QTimer>
#include <QUuid>

namespace {

// Keeps one configuration and two poll timers in step with the agent core. A load fills _config
// from the stored values; start() reads the addresses again, sends the configuration and begins
// polling; the ticks then copy the core's flags and log lines into members, and _notify() tells
// the listeners. The service can be destroyed while a load waits, so _loadConfig() and
// readyToStart() hold a QPointer and test it before they touch members again. _signedOut blocks
// starts from beginSignOut() until cancelSignOut() or reloadConfig() clears it.
const QString signedOutText = QStringLiteral("已退出登录，请重新登录后再启动");
const QString loadFailedPrefix = QStringLiteral("无法读取登录信息：");
const QString stopFailedText = QStringLiteral("无法停止代理");
const QString restartingText = QStringLiteral("本机地址已变化（%1 → %2），正在用新地址重新启动代理");

QString addressList(const QStringList &addresses)
{
    return addresses.isEmpty() ? QStringLiteral("无") : addresses.join(QStringLiteral(", "));
}

// Works on its own copy, so the caller's list keeps the order in which it was read.
QStringList sorted(QStringList addresses)
{
    addresses.sort();
    return addresses;
}

}

AgentService::AgentService(QObject *parent)
    : AgentService(ApiService::getServerUrl(), PollIntervals {}, LocalAddresses::systemInterfaces, parent)
{ }

// Members initialise in declaration order: _serverUrl must stay declared before _config, which
// copies it. _addressSource is set before the body starts the load that reads it.
AgentService::AgentService(
    QString serverUrl, PollIntervals intervals, LocalAddresses::Source addresses, QObject *parent)
    : QObject(parent)
    , _agentCore(AgentCoreFFI::instance())
    , _serverUrl(std::move(serverUrl))
    , _intervals(intervals)
    , _config { .server = _serverUrl, .token = {}, .nodeId = {}, .connectIp = {}, .debug = false }
    , _addressSource(std::move(addresses))
{
    runDetached("AgentService::_loadConfig", _loadConfig());
}

AgentService::~AgentService() = default;

QCoro::Task<> AgentService::reloadConfig()
{
    // Cleared before the load, which would otherwise blank the token it has just read.
    _signedOut = false;
    co_await _loadConfig();
}

QCoro::Task<> AgentService::_loadConfig()
{
    const QPointer<AgentService> self(this);
    // A count, not a flag, because loads can overlap: when the first of two ends, 1 remains and
    // readyToStart() keeps waiting.
    ++_loadsRunning;
    QString nodeId;
    std::optional<QString> token;
    std::exception_ptr failure;
    try {
        auto &preferences = PlatformServices::preferencesStore();
        // Read and, when missing, written with no wait in between: overlapping loads
        // never create two identifiers.
        nodeId = preferences.value(StoredKeys::nodeId).value_or(QString());
        if (nodeId.isEmpty()) {
            nodeId = QUuid::createUuid().toString(QUuid::WithoutBraces);
            preferences.setValue(StoredKeys::nodeId, nodeId);
        }
        token = co_await StoredCredentials::read(StoredKeys::token);
    } catch (...) {
        // Held until the counter is lowered and configLoadEnded() is out; otherwise a failed read
        // would leave readyToStart() waiting.
        failure = std::current_exception();
    }
    // After the wait the service may be gone: no member may be touched, but a failure still
    // reaches whoever awaits the task.
    if (!self) {
        if (failure)
            std::rethrow_exception(failure);
        co_return;
    }
    --_loadsRunning;
    _lastLoadFailed = failure != nullptr;
    // A failed load leaves the previous _config in place. A token that is merely absent is no
    // failure and becomes an empty string.
    if (!failure) {
        _config = AgentConfig {
            .server = _serverUrl,
            // A sign-out that began while the store was read: what it read is the
            // leaving account's.
            .token = _signedOut ? QString() : token.value_or(QString()),
            .nodeId = nodeId,
            .connectIp = _getLocalIPs(),
            .debug = false,
        };
        _notify();
    }
    Q_EMIT configLoadEnded();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<QString> AgentService::readyToStart()
{
    const QPointer<AgentService> self(this);
    // One signal ends only one of several overlapping loads, hence the loop. self is tested first,
    // since reading _loadsRunning needs a living service.
    while (self && _loadsRunning > 0)
        co_await qCoro(this, &AgentService::configLoadEnded);
    if (!self)
        co_return QString();
    if (_signedOut)
        co_return signedOutText;
    if (!_lastLoadFailed)
        co_return QString();
    std::exception_ptr failure;
    try {
        // From this wait on only locals are used, so the service may disappear during the retry.
        co_await _loadConfig();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return QString();
    co_return loadFailedPrefix + errorText(failure);
}

void AgentService::beginSignOut()
{
    _signedOut = true;
    _notify();
}

void AgentService::completeSignOut()
{
    // Recorded before the token is cleared below; an empty or already recorded one is skipped.
    if (!_config.token.isEmpty() && !_formerTokens.contains(_config.token))
        _formerTokens.append(_config.token);
    _config.token.clear();
    _notify();
}

void AgentService::cancelSignOut()
{
    _signedOut = false;
    _notify();
}

QStringList AgentService::_getLocalIPs() const
{
    return LocalAddresses::ipv4(_addressSource);
}

QCoro::Task<Json> AgentService::start()
{
    if (_signedOut)
        co_return Json { { "error", signedOutText.toStdString() } };
    _config.connectIp = _getLocalIPs();
    Json answer = _agentCore.startAgent(_config.toJson());
    if (AgentAnswers::succeeded(answer)) {
        // Remembers what the core was given. refreshAddresses() may later change
        // _config.connectIp, and addressesMoved() compares the two.
        _startedWith = _config.connectIp;
        _isRunning = true;
        _startPolling();
        _notify();
    }
    co_return answer;
}

Json AgentService::stop()
{
    Json answer = _agentCore.stopAgent();
    // A refused stop changes nothing here: the agent still counts as running and polling goes on.
    if (AgentAnswers::succeeded(answer)) {
        _isRunning = false;
        _isConnected = false;
        _stopPolling();
        _notify();
    }
    return answer;
}

void AgentService::refreshAddresses()
{
    QStringList now = _getLocalIPs();
    // Order counts here, unlike in addressesMoved(): going from [A, B] to [B, A] updates the list
    // and notifies, but asks for no restart.
    if (now == _config.connectIp)
        return;
    _config.connectIp = std::move(now);
    _notify();
}

bool AgentService::addressesMoved() const
{
    return _isRunning && sorted(_config.connectIp) != sorted(_startedWith);
}

QCoro::Task<> AgentService::restartWithNewAddresses()
{
    if (!addressesMoved() || _signedOut)
        co_return;
    // Logged before the stop, while _startedWith still holds the old addresses; a successful
    // start() overwrites it.
    _appendLogs({ restartingText.arg(addressList(_startedWith), addressList(_config.connectIp)) });
    const Json stopped = _agentCore.stopAgent();
    if (!AgentAnswers::succeeded(stopped)) {
        const QString error = AgentAnswers::errorText(stopped);
        Q_EMIT restartFailed(error.isEmpty() ? stopFailedText : error);
        co_return;
    }
    // No notification in between: the user sees "connecting" again, not a stop.
    _isRunning = false;
    _isConnected = false;
    _stopPolling();
    const Json answer = co_await start();
    // start() notifies only on success. After a refusal the flags cleared above still have to be
    // announced.
    if (!AgentAnswers::succeeded(answer))
        _notify();
    // Checked apart from success: an answer holding both `status` and `error` counts as started,
    // yet its error is reported.
    if (const QString error = AgentAnswers::errorText(answer); !error.isEmpty())
        Q_EMIT restartFailed(error);
}

void AgentService::dispose()
{
    _stopPolling();
    _disposed = true;
    // Every receiver goes, listeners or not; one disposing from inside a notification
    // ends that round too.
    disconnect(this, &AgentService::changed, nullptr, nullptr);
}

AgentService::ListenerId AgentService::addListener(Listener listener)
{
    // The empty connection returned here can be passed to removeListener(), where it disconnects
    // nothing.
    if (_disposed)
        return {};
    return connect(this, &AgentService::changed, this, std::move(listener));
}

void AgentService::removeListener(const ListenerId &id)
{
    disconnect(id);
}

void AgentService::_startPolling()
{
    // A second start replaces the timers; otherwise the old pair would keep ticking with no
    // pointer left to stop it.
    _stopPolling();
    _statusTimer = _makeTimer(_intervals.status, "AgentService::_pollStatus", &AgentService::_pollStatus);
    _logTimer = _makeTimer(_intervals.logs, "AgentService::_pollLogs", &AgentService::_pollLogs);
}

QTimer *AgentService::_makeTimer(std::chrono::milliseconds interval, const char *where, void (AgentService::*poll)())
{
    auto *timer = new QTimer(this);
    timer->setInterval(interval);
    // Both timers share this path, with poll choosing the tick. The call goes through runGuarded
    // because Qt does not support exceptions leaving a slot.
    connect(timer, &QTimer::timeout, this, [this, where, poll] { runGuarded(where, [&] { (this->*poll)(); }); });
    timer->start();
    return timer;
}

void AgentService::_stopPolling()
{
    // A listener may stop the agent from inside a tick, while the timer is still
    // delivering it: stopped at once, deleted once the tick has returned.
    for (QTimer **timer : { &_statusTimer, &_logTimer }) {
        // Null when polling is off, so stopping twice does nothing.
        if (*timer) {
            (*timer)->stop();
            (*timer)->deleteLater();
            *timer = nullptr;
        }
    }
}

void AgentService::_pollStatus()
{
    const Json answer = _agentCore.getStatus();
    const bool running = AgentAnswers::isTrue(answer, "running");
    const bool connected = AgentAnswers::isTrue(answer, "connected");
    // Without a change nobody is notified. Polling continues even when running turns false, so a
    // later return to true is still noticed.
    if (running == _isRunning && connected == _isConnected)
        return;
    _isRunning = running;
    _isConnected = connected;
    _notify();
}

void AgentService::_pollLogs()
{
    const Json answer = _agentCore.getLogs(_logOffset);
    const QStringList lines = AgentAnswers::logLines(answer);
    // Both keys are read before anything is stored: if one has the wrong type, the exception
    // leaves offset and log as they were, and the next tick asks from the same place.
    const std::int64_t next = AgentAnswers::nextOffset(answer, _logOffset);
    // An answer without lines moves nothing, not even the offset it carries.
    if (lines.isEmpty())
        return;
    _logOffset = next;
    _appendLogs(lines);
}

void AgentService::_appendLogs(const QStringList &lines)
{
    // Appended first, then cut from the front: 990 lines plus 30 make 1020, so the oldest 20 go.
    _logs += lines;
    if (_logs.size() > maxLogLines)
        _logs.remove(0, _logs.size() - maxLogLines);
    _notify();
}

void AgentService::_notify()
{
    // The time is set by the first notification that finds the agent running but unconnected, and
    // later ones, such as for new log lines, keep it. It is updated before the signal, so
    // listeners read the current value.
    if (!_isRunning || _isConnected)
        _connectingSince.reset();
    else if (!_connectingSince)
        _connectingSince = std::chrono::steady_clock::now();
    // QML bindings hold no connection that dispose() could cut: silence reaches them too.
    if (!_disposed)
        Q_EMIT changed();
}
