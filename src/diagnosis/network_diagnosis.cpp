// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "diagnosis/network_diagnosis.h"

#include "agent/agent_core_ffi.h"
#include "agent/agent_service.h"
#include "common/error_text.h"
#include "console/http_answer.h"
#include "console/network_access.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <type_traits>
#include <utility>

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

QString joined(const QList<QHostAddress> &addresses)
{
    QStringList texts;
    for (const QHostAddress &address : addresses)
        texts << address.toString();
    return texts.join(QStringLiteral(", "));
}

QString socketReason(const QAbstractSocket &socket)
{
    switch (socket.error()) {
    case QAbstractSocket::ConnectionRefusedError:
        return QStringLiteral("连接被拒绝");
    case QAbstractSocket::RemoteHostClosedError:
        return QStringLiteral("对方关闭了连接");
    case QAbstractSocket::NetworkError:
        return QStringLiteral("网络不可达");
    case QAbstractSocket::SocketTimeoutError:
        return QStringLiteral("连接超时");
    case QAbstractSocket::ProxyConnectionRefusedError:
    case QAbstractSocket::ProxyConnectionClosedError:
    case QAbstractSocket::ProxyConnectionTimeoutError:
    case QAbstractSocket::ProxyNotFoundError:
    case QAbstractSocket::ProxyProtocolError:
    case QAbstractSocket::ProxyAuthenticationRequiredError:
        return QStringLiteral("代理服务器出错");
    default:
        return QStringLiteral("连接失败（%1）").arg(socket.errorString());
    }
}

quint16 portOf(const QUrl &console)
{
    return static_cast<quint16>(console.port(console.scheme() == QLatin1String("https") ? 443 : 80));
}

// The console's answer as the step's text: empty when it is the site
// configuration as JSON, why not otherwise. Never throws.
QCoro::Task<QString> judgeAnswer(QNetworkReply *reply, RequestLimits limits)
{
    try {
        const HttpAnswer answer = co_await HttpAnswer::receive(reply, limits);
        if (answer.status() != 200)
            co_return QStringLiteral("控制台返回 HTTP %1").arg(answer.status());
        try {
            (void)answer.jsonObject(QStringLiteral("站点配置"));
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

QString NetworkDiagnosis::certificateReasons(const QList<QSslError> &errors)
{
    // In this order, whichever order the handshake found them in.
    const std::pair<QList<QSslError::SslError>, QString> reasons[] = {
        { { QSslError::CertificateExpired }, QStringLiteral("证书已过期") },
        { { QSslError::CertificateNotYetValid }, QStringLiteral("证书尚未生效") },
        { { QSslError::HostNameMismatch }, QStringLiteral("证书与控制台地址不符") },
        { { QSslError::SelfSignedCertificate, QSslError::SelfSignedCertificateInChain,
              QSslError::UnableToGetLocalIssuerCertificate, QSslError::UnableToGetIssuerCertificate,
              QSslError::UnableToVerifyFirstCertificate, QSslError::CertificateUntrusted },
            QStringLiteral("证书的签发者不受信任") },
        { { QSslError::CertificateRevoked }, QStringLiteral("证书已被吊销") },
    };
    QStringList found;
    for (const auto &reason : reasons) {
        const QList<QSslError::SslError> &kinds = reason.first;
        if (std::any_of(errors.cbegin(), errors.cend(), [&](const QSslError &e) { return kinds.contains(e.error()); }))
            found << reason.second;
    }
    if (found.isEmpty() && !errors.isEmpty())
        found << QStringLiteral("证书无效");
    return found.join(QStringLiteral("；"));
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
    , _limit(new QTimer(this))
{
    _limit->setSingleShot(true);
    _limit->setInterval(_probes.limit);
    connect(_limit, &QTimer::timeout, this, [this] {
        if (running())
            _fail(static_cast<Step>(_current),
                QStringLiteral("超时：%1 毫秒内没有完成").arg(std::chrono::milliseconds(_probes.limit).count()));
    });
}

NetworkDiagnosis::~NetworkDiagnosis()
{
    cancel();
}

void NetworkDiagnosis::run()
{
    cancel();
    _steps = waitingSteps();
    _begin(Resolve);
}

void NetworkDiagnosis::cancel()
{
    ++_run;
    _limit->stop();
    _dropProbes();
    if (!running())
        return;
    _steps[_current].state = DiagnosisStep::State::Waiting;
    _current = -1;
    Q_EMIT changed();
}

void NetworkDiagnosis::_dropProbes()
{
    if (_socket) {
        _socket->disconnect(this);
        _socket->abort();
        _socket->deleteLater();
    }
    if (_reply)
        _reply->abort();
}

template <typename Handler> auto NetworkDiagnosis::_guarded(Step step, Handler handler)
{
    return [ this, run = _run, step, handler = std::move(handler) ]<typename... Args>(
        Args && ...args) requires std::is_invocable_v<const Handler &, Args...>
    {
        if (_run == run && _current == step)
            handler(std::forward<Args>(args)...);
    };
}

void NetworkDiagnosis::_begin(Step step)
{
    _current = step;
    _steps[step].state = DiagnosisStep::State::Running;
    _stepStarted = _probes.clock();
    Q_EMIT changed();
    _limit->start();
    switch (step) {
    case Resolve:
        return _resolve();
    case Connect:
        return _connect();
    case Handshake:
        return _handshake();
    case Answer:
        return _askConsole();
    case Agent:
        return _readAgent();
    case Addresses:
        return _readAddresses();
    case StepCount:
        break;
    }
}

void NetworkDiagnosis::_end(Step step, DiagnosisStep::State state, const QString &detail, const QString &why)
{
    _limit->stop();
    // Before the probes are dropped: an aborted request may answer at once, and
    // that answer must find its step over, or the run would end twice.
    _current = -1;
    _dropProbes();
    DiagnosisStep &line = _steps[step];
    line.state = state;
    line.detail = detail;
    if (state != DiagnosisStep::State::NotApplicable)
        line.elapsedMs = _probes.clock() - _stepStarted;
    if (state == DiagnosisStep::State::Failed)
        line.advice = why.isEmpty() ? advice[step] : why;
    const bool last = state == DiagnosisStep::State::Failed || step + 1 == StepCount;
    if (last) {
        ++_run;
        Q_EMIT changed();
        Q_EMIT finished();
        return;
    }
    _begin(static_cast<Step>(step + 1));
}

void NetworkDiagnosis::_pass(Step step, const QString &detail)
{
    _end(step, DiagnosisStep::State::Passed, detail);
}

void NetworkDiagnosis::_fail(Step step, const QString &detail, const QString &why)
{
    _end(step, DiagnosisStep::State::Failed, detail, why);
}

void NetworkDiagnosis::_resolve()
{
    // Through a proxy, as sign-in goes, the console's name is the proxy's to
    // resolve and every connection below goes through it.
    _proxy = _probes.proxy(_console);
    if (_proxy.type() != QNetworkProxy::NoProxy)
        return _pass(Resolve, QStringLiteral("经代理 %1:%2，由代理解析").arg(_proxy.hostName()).arg(_proxy.port()));
    const QString host = _console.host();
    QHostAddress literal;
    if (literal.setAddress(host)) {
        _resolved = { literal };
        return _pass(Resolve, literal.toString());
    }
    _probes.resolve(host, this, _guarded(Resolve, [this](const QHostInfo &info) {
        if (info.error() != QHostInfo::NoError || info.addresses().isEmpty())
            return _fail(Resolve, QStringLiteral("无法解析 %1").arg(_console.host()));
        _resolved = info.addresses();
        _pass(Resolve, joined(_resolved));
    }));
}

void NetworkDiagnosis::_connect()
{
    if (_proxy.type() == QNetworkProxy::NoProxy)
        return _connectTo(0);
    auto *socket = new QTcpSocket(this);
    _socket = socket;
    socket->setProxy(_proxy);
    const quint16 port = portOf(_console);
    connect(socket, &QTcpSocket::connected, this, _guarded(Connect, [this, port] {
        _pass(Connect,
            QStringLiteral("经代理 %1:%2 到 %3 端口 %4")
                .arg(_proxy.hostName())
                .arg(_proxy.port())
                .arg(_console.host())
                .arg(port));
    }));
    connect(socket, &QTcpSocket::errorOccurred, this,
        _guarded(Connect, [this, socket](QAbstractSocket::SocketError) { _fail(Connect, socketReason(*socket)); }));
    socket->connectToHost(_console.host(), port);
}

void NetworkDiagnosis::_connectTo(qsizetype index)
{
    // Every address of the name in turn, as sign-in's requests go: one that is
    // down does not fail the step while another answers.
    auto *socket = new QTcpSocket(this);
    _socket = socket;
    socket->setProxy(QNetworkProxy::NoProxy);
    const QHostAddress address = _resolved.at(index);
    const quint16 port = portOf(_console);
    connect(socket, &QTcpSocket::connected, this, _guarded(Connect, [this, address, port] {
        _reached = address;
        _pass(Connect, QStringLiteral("%1 端口 %2").arg(address.toString()).arg(port));
    }));
    connect(socket, &QTcpSocket::errorOccurred, this,
        _guarded(Connect, [this, socket, index](QAbstractSocket::SocketError) {
            if (index + 1 < _resolved.size()) {
                socket->disconnect(this);
                socket->deleteLater();
                return _connectTo(index + 1);
            }
            _fail(Connect, socketReason(*socket));
        }));
    socket->connectToHost(address, port);
}

void NetworkDiagnosis::_handshake()
{
    if (_console.scheme() != QLatin1String("https"))
        return _end(Handshake, DiagnosisStep::State::NotApplicable, QStringLiteral("控制台使用 http，不需要"));
    auto *socket = new QSslSocket(this);
    _socket = socket;
    _sslErrors.clear();
    connect(socket, &QSslSocket::sslErrors, this,
        _guarded(Handshake, [this](const QList<QSslError> &errors) { _sslErrors = errors; }));
    connect(socket, &QSslSocket::encrypted, this, _guarded(Handshake, [this, socket] {
        const QSslCertificate certificate = socket->peerCertificate();
        _pass(Handshake,
            QStringLiteral("证书有效，至 %1")
                .arg(certificate.expiryDate().toUTC().toString(QStringLiteral("yyyy-MM-dd"))));
    }));
    connect(socket, &QSslSocket::errorOccurred, this, _guarded(Handshake, [this, socket](QAbstractSocket::SocketError) {
        _fail(Handshake, _sslErrors.isEmpty() ? socketReason(*socket) : certificateReasons(_sslErrors));
    }));
    // Connects to the address that answered above, or through the proxy, and
    // checks the certificate for the name.
    socket->setProxy(_proxy);
    if (_proxy.type() == QNetworkProxy::NoProxy)
        socket->connectToHostEncrypted(_reached.toString(), portOf(_console), _console.host());
    else
        socket->connectToHostEncrypted(_console.host(), portOf(_console));
}

void NetworkDiagnosis::_askConsole()
{
    QUrl site = _console;
    site.setPath(_console.path() + sitePath);
    QNetworkReply *reply = NetworkAccess::manager().get(NetworkAccess::request(site));
    _reply = reply;
    // The step's own limit ends a stall; the request's is only a backstop.
    QCoro::connect(judgeAnswer(reply, { .idleTimeout = _probes.limit * 2 }), this,
        _guarded(Answer, [this](const QString &failure) {
            if (!failure.isEmpty())
                return _fail(Answer, failure);
            _pass(Answer, QStringLiteral("HTTP 200，JSON"));
        }));
}

void NetworkDiagnosis::_readAgent()
{
    QString version;
    try {
        version = _probes.agentCoreVersion();
    } catch (...) {
        return _fail(Agent, QStringLiteral("无法读取代理核心版本：%1").arg(errorText(std::current_exception())));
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
        return _fail(Agent,
            QStringLiteral("连接中，已 %1 秒；代理核心版本 %2；%3")
                .arg(seconds)
                .arg(version, reason.isEmpty() ? QStringLiteral("代理尚未报告失败原因") : reason),
            QStringLiteral("代理没能连接到控制台，请按上面代理报告的原因检查网络、代理或证书设置"));
    }
    _pass(Agent, QStringLiteral("%1；代理核心版本 %2").arg(state, version));
}

void NetworkDiagnosis::_readAddresses()
{
    const QStringList addresses = LocalAddresses::ipv4(_probes.addresses);
    if (addresses.isEmpty())
        return _fail(Addresses, QStringLiteral("没有找到"));
    _pass(Addresses, addresses.join(QStringLiteral(", ")));
}
