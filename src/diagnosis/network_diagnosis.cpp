// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "diagnosis/network_diagnosis.h"

#include "agent/agent_core_ffi.h"
#include "agent/agent_service.h"
#include "common/error_text.h"
#include "console/http_response.h"
#include "console/network_access.h"
#include "diagnosis/failure_reasons.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <utility>

using State = DiagnosisStep::State;

namespace {

// The steps' titles, and what a failure of each means for the user.
const QString titles[] = {
    QStringLiteral("解析控制台地址"),
    QStringLiteral("连接控制台端口"),
    QStringLiteral("TLS 握手与证书"),
    QStringLiteral("控制台应答"),
    QStringLiteral("代理状态"),
    QStringLiteral("本机地址"),
};
const QString advice[] = {
    QStringLiteral("无法解析控制台地址，请检查网络或 DNS 设置"),
    QStringLiteral("无法连接到控制台，请检查网络、防火墙或代理设置"),
    QStringLiteral("无法与控制台建立安全连接，请检查系统时间，或网络中是否有拦截 HTTPS 的设备"),
    QStringLiteral("控制台没有正常应答，请稍后重试或联系管理员"),
    QStringLiteral("无法读取代理状态，请重新安装应用"),
    QStringLiteral("本机没有可用的 IPv4 地址，请检查网络连接"),
};

const QString sitePath = QStringLiteral("/api/system/config/site");

StepVerdict passed(const QString &detail)
{
    return { State::Passed, detail };
}

StepVerdict failed(const QString &detail, const QString &why = {})
{
    return { State::Failed, detail, why };
}

// What one step waits for; its time limit puts a failure in.
class StepWait : public Mailbox<StepVerdict>
{
public:
    explicit StepWait(std::chrono::milliseconds limit)
    {
        QTimer::singleShot(limit, context(), [this, limit] {
            put({ State::Failed, QStringLiteral("超时：%1 毫秒内没有完成").arg(limit.count()), {}, true });
        });
    }
};

// A step's socket: once the step is over nothing it says lands any more, and it
// is deleted after the signal that may be running now has returned.
struct DropSocket {
    void operator()(QAbstractSocket *socket) const
    {
        socket->disconnect();
        socket->abort();
        socket->deleteLater();
    }
};
using SocketProbe = std::unique_ptr<QAbstractSocket, DropSocket>;

QString joined(const QList<QHostAddress> &addresses)
{
    QStringList texts;
    for (const QHostAddress &address : addresses)
        texts << address.toString();
    return texts.join(QStringLiteral(", "));
}

quint16 portOf(const QUrl &console)
{
    return static_cast<quint16>(console.port(console.scheme() == QLatin1String("https") ? 443 : 80));
}

// The console's response as the step's text: empty when it is the site
// configuration as JSON, why not otherwise. Never throws.
QCoro::Task<QString> judgeAnswer(QNetworkReply *reply, RequestLimits limits)
{
    try {
        const HttpResponse response = co_await HttpResponse::receive(reply, limits);
        if (response.status() != 200)
            co_return QStringLiteral("控制台返回 HTTP %1").arg(response.status());
        try {
            (void)response.jsonObject(QStringLiteral("站点配置"));
        } catch (...) {
            co_return QStringLiteral("控制台的应答不是 JSON");
        }
        co_return QString();
    } catch (...) {
        co_return errorText(std::current_exception());
    }
}

// The reason of the agent's latest failed heartbeat, as its log gives it:
// "连接失败，4 秒后重试：证书无效：…" gives "证书无效：…".
QString lastAgentFailure(const QStringList &logs)
{
    const QString marker = QStringLiteral("秒后重试：");
    for (auto line = logs.crbegin(); line != logs.crend(); ++line) {
        const qsizetype at = line->indexOf(marker);
        if (line->contains(QStringLiteral("连接失败，")) && at >= 0)
            return line->mid(at + marker.size());
    }
    return {};
}

}

void NetworkDiagnosis::systemResolver(
    const QString &host, QObject *context, std::function<void(const QHostInfo &)> done)
{
    QHostInfo::lookupHost(host, context, std::move(done));
}

QNetworkProxy NetworkDiagnosis::systemProxy(const QUrl &url)
{
    // The manager is what sets the system's configuration up for the process.
    (void)NetworkAccess::manager();
    return QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(url)).value(0, QNetworkProxy::NoProxy);
}

QString NetworkDiagnosis::libraryVersion()
{
    return AgentCoreFFI::instance().getVersion();
}

qint64 NetworkDiagnosis::steadyClock()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

QList<DiagnosisStep> NetworkDiagnosis::waitingSteps()
{
    QList<DiagnosisStep> steps;
    for (const QString &title : titles) {
        DiagnosisStep step;
        step.title = title;
        steps.append(step);
    }
    return steps;
}

NetworkDiagnosis::NetworkDiagnosis(QUrl console, AgentService *agent, Probes probes, QObject *parent)
    : QObject(parent)
    , _console(std::move(console))
    , _agent(agent)
    , _probes(std::move(probes))
    , _steps(waitingSteps())
{ }

NetworkDiagnosis::~NetworkDiagnosis()
{
    cancel();
}

bool NetworkDiagnosis::running() const
{
    return std::any_of(
        _steps.cbegin(), _steps.cend(), [](const DiagnosisStep &step) { return step.state == State::Running; });
}

void NetworkDiagnosis::run()
{
    cancel();
    _steps = waitingSteps();
    _thisRun = _walk();
}

void NetworkDiagnosis::cancel()
{
    const bool wasRunning = running();
    _thisRun.reset();
    if (!wasRunning)
        return;
    for (DiagnosisStep &step : _steps) {
        if (step.state == State::Running)
            step.state = State::Waiting;
    }
    Q_EMIT changed();
}

CancellableRun NetworkDiagnosis::_walk()
{
    const quint16 port = portOf(_console);

    qint64 started = _begin(Resolve);
    // Through a proxy, as sign-in goes, the console's name is the proxy's to
    // resolve and every connection below goes through it.
    const QNetworkProxy proxy = _probes.proxy(_console);
    const bool direct = proxy.type() == QNetworkProxy::NoProxy;
    const QString viaProxy = QStringLiteral("经代理 %1:%2").arg(proxy.hostName()).arg(proxy.port());
    QList<QHostAddress> addresses;
    QHostAddress literal;
    if (!direct) {
        _end(Resolve, started, passed(viaProxy + QStringLiteral("，由代理解析")));
    } else if (literal.setAddress(_console.host())) {
        addresses = { literal };
        _end(Resolve, started, passed(literal.toString()));
    } else {
        StepWait step(_probes.limit);
        _probes.resolve(_console.host(), step.context(), [&step, &addresses, this](const QHostInfo &info) {
            if (info.error() != QHostInfo::NoError || info.addresses().isEmpty())
                return step.put(failed(QStringLiteral("无法解析 %1").arg(_console.host())));
            addresses = info.addresses();
            step.put(passed(joined(addresses)));
        });
        if (!_end(Resolve, started, co_await step))
            co_return;
    }

    // Every address of the name in turn, as sign-in's requests go: one that is
    // down does not fail the step while another answers.
    started = _begin(Connect);
    QHostAddress reached;
    {
        StepWait step(_probes.limit);
        const QList<QHostAddress> targets = direct ? addresses : QList<QHostAddress> { QHostAddress() };
        for (qsizetype i = 0; i < targets.size(); ++i) {
            SocketProbe socket(new QTcpSocket);
            socket->setProxy(proxy);
            connect(
                socket.get(), &QAbstractSocket::connected, step.context(), [&step] { step.put(passed(QString())); });
            connect(socket.get(), &QAbstractSocket::errorOccurred, step.context(),
                [&step, &socket](
                    QAbstractSocket::SocketError) { step.put(failed(FailureReasons::ofSocket(*socket))); });
            if (direct)
                socket->connectToHost(targets[i], port);
            else
                socket->connectToHost(_console.host(), port);
            StepVerdict verdict = co_await step;
            const bool another = verdict.state == State::Failed && !verdict.timedOut && i + 1 < targets.size();
            if (another)
                continue;
            if (verdict.state == State::Passed) {
                reached = targets[i];
                verdict.detail = direct ? QStringLiteral("%1 端口 %2").arg(reached.toString()).arg(port)
                                        : QStringLiteral("%1 到 %2 端口 %3").arg(viaProxy, _console.host()).arg(port);
            }
            if (!_end(Connect, started, verdict))
                co_return;
            break;
        }
    }

    started = _begin(Handshake);
    if (_console.scheme() != QLatin1String("https")) {
        _end(Handshake, started, { State::NotApplicable, QStringLiteral("控制台使用 http，不需要") });
    } else {
        QList<QSslError> sslErrors;
        auto *tls = new QSslSocket;
        SocketProbe socket(tls);
        StepWait step(_probes.limit);
        connect(tls, &QSslSocket::sslErrors, step.context(),
            [&sslErrors](const QList<QSslError> &errors) { sslErrors = errors; });
        connect(tls, &QSslSocket::encrypted, step.context(), [&step, tls] {
            const QSslCertificate certificate = tls->peerCertificate();
            step.put(passed(QStringLiteral("证书有效，至 %1")
                                .arg(certificate.expiryDate().toUTC().toString(QStringLiteral("yyyy-MM-dd")))));
        });
        connect(tls, &QAbstractSocket::errorOccurred, step.context(), [&step, &sslErrors, tls] {
            step.put(failed(
                sslErrors.isEmpty() ? FailureReasons::ofSocket(*tls) : FailureReasons::ofCertificate(sslErrors)));
        });
        // Connects to the address that answered above, or through the proxy, and
        // checks the certificate for the name.
        tls->setProxy(proxy);
        if (direct)
            tls->connectToHostEncrypted(reached.toString(), port, _console.host());
        else
            tls->connectToHostEncrypted(_console.host(), port);
        if (!_end(Handshake, started, co_await step))
            co_return;
    }

    started = _begin(Answer);
    {
        QUrl site = _console;
        site.setPath(_console.path() + sitePath);
        const QPointer<QNetworkReply> reply = NetworkAccess::manager().get(NetworkAccess::request(site));
        // Declared before the step's wait, so gone after it: the answer an abort
        // gives finds nobody waiting.
        const auto dropReply = qScopeGuard([reply] {
            if (reply)
                reply->abort();
        });
        StepWait step(_probes.limit);
        // The step's own limit ends a stall; the request's is only a backstop.
        QCoro::connect(
            judgeAnswer(reply, { .idleTimeout = _probes.limit * 2 }), step.context(), [&step](const QString &failure) {
                step.put(failure.isEmpty() ? passed(QStringLiteral("HTTP 200，JSON")) : failed(failure));
            });
        if (!_end(Answer, started, co_await step))
            co_return;
    }

    started = _begin(Agent);
    if (!_end(Agent, started, _agentState()))
        co_return;

    started = _begin(Addresses);
    const QStringList local = LocalAddresses::ipv4(_probes.addresses);
    _end(Addresses, started,
        local.isEmpty() ? failed(QStringLiteral("没有找到")) : passed(local.join(QStringLiteral(", "))));
}

qint64 NetworkDiagnosis::_begin(Step step)
{
    _steps[step].state = State::Running;
    const qint64 started = _probes.clock();
    Q_EMIT changed();
    return started;
}

bool NetworkDiagnosis::_end(Step step, qint64 started, const StepVerdict &verdict)
{
    DiagnosisStep &line = _steps[step];
    line.state = verdict.state;
    line.detail = verdict.detail;
    if (verdict.state != State::NotApplicable)
        line.elapsedMs = _probes.clock() - started;
    if (verdict.state == State::Failed)
        line.advice = verdict.why.isEmpty() ? advice[step] : verdict.why;
    if (verdict.state != State::Failed && step + 1 < StepCount)
        return true;
    Q_EMIT changed();
    Q_EMIT finished();
    return false;
}

StepVerdict NetworkDiagnosis::_agentState() const
{
    QString version;
    try {
        version = _probes.agentCoreVersion();
    } catch (...) {
        return failed(QStringLiteral("无法读取代理核心版本：%1").arg(errorText(std::current_exception())));
    }
    QString state = QStringLiteral("已停止");
    if (_agent && _agent->isConnected()) {
        state = QStringLiteral("已连接");
    } else if (_agent && _agent->isRunning()) {
        // The agent has its own way to the console (its own TLS, its own name
        // checks): running without a connection is a failure even when every step
        // above passed, and its own last reason says why.
        const auto since = _agent->connectingSince();
        const auto seconds = since
            ? std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - *since).count()
            : 0;
        const QString reason = lastAgentFailure(_agent->logs());
        return failed(QStringLiteral("连接中，已 %1 秒；代理核心版本 %2；%3")
                          .arg(seconds)
                          .arg(version, reason.isEmpty() ? QStringLiteral("代理尚未报告失败原因") : reason),
            QStringLiteral("代理没能连接到控制台，请按上面代理报告的原因检查网络、代理或证书设置"));
    }
    return passed(QStringLiteral("%1；代理核心版本 %2").arg(state, version));
}
