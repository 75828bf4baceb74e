// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "console/reply_limiter.h"

#include <QNetworkReply>

#include <utility>

namespace {

// What Qt's HTTP thread may hold ahead of the UI thread for one reply.
constexpr qint64 readBufferBytes = 64 * 1024;

}

// Must run while the reply is still to finish: both timers and the taking in of the body hang on
// the reply's signals. The limiter keeps a bare pointer, so the reply has to outlive it.
ReplyLimiter::ReplyLimiter(QNetworkReply *reply, RequestLimits limits)
    : _reply(reply)
    , _limits(limits)
{
    reply->setReadBufferSize(readBufferBytes);
    _idle.setSingleShot(true);
    connect(&_idle, &QTimer::timeout, this, [this] { _abort(Breach::TimedOut); });

    // Every sign of life restarts the clock: the connection being made, the
    // request going out, the header and each piece of the body arriving.
    connect(reply, &QNetworkReply::socketStartedConnecting, this, &ReplyLimiter::_progressed);
    connect(reply, &QNetworkReply::requestSent, this, &ReplyLimiter::_progressed);
    connect(reply, &QNetworkReply::uploadProgress, this, &ReplyLimiter::_progressed);
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        _progressed();
        const QVariant length = _reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid())
            _checkSize(length.toLongLong());
    });
    // Qt gives a total of -1 while the length is unknown, and qMax then falls back to what has
    // arrived: (4096, -1) checks 4096. A known total above the cap ends the reply at the first
    // report.
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        _progressed();
        _checkSize(qMax(received, total));
    });
    connect(reply, &QNetworkReply::readyRead, this, &ReplyLimiter::_takeIn);
    connect(reply, &QNetworkReply::finished, &_idle, &QTimer::stop);
    _deadline.setSingleShot(true);
    connect(&_deadline, &QTimer::timeout, this, [this] { _abort(Breach::TimedOut); });
    connect(reply, &QNetworkReply::finished, &_deadline, &QTimer::stop);
    // A reply that has already finished emits no further finished(), so nothing would stop timers
    // started for it.
    if (!reply->isFinished()) {
        _idle.start(_limits.idleTimeout);
        if (_limits.deadline.count() > 0)
            _deadline.start(_limits.deadline);
    }
}

void ReplyLimiter::_progressed()
{
    // Progress reported once the reply has finished must not restart the clock that finished()
    // stopped.
    if (_breach == Breach::None && _reply->isRunning())
        _idle.start(_limits.idleTimeout);
}

QByteArray ReplyLimiter::takeBody()
{
    // Picks up bytes that no readyRead has taken yet. They are not measured here, which is why
    // receive() compares the returned size with the cap itself. The body is moved out, so a second
    // call gives only what came in since.
    _body += _reply->readAll();
    return std::exchange(_body, {});
}

void ReplyLimiter::_takeIn()
{
    if (_breach != Breach::None)
        return;
    _body += _reply->readAll();
    _checkSize(_body.size());
}

void ReplyLimiter::_checkSize(qint64 size)
{
    // A body of exactly maxBodyBytes passes; one byte more is a breach.
    if (size > _limits.maxBodyBytes)
        _abort(Breach::TooLarge);
}

void ReplyLimiter::_abort(Breach breach)
{
    // The first breach stands, and a reply that finished by itself is never marked afterwards.
    if (_breach != Breach::None || _reply->isFinished())
        return;
    // Set before abort(), which makes the reply emit finished(): whoever wakes on that signal must
    // already find the reason in breach().
    _breach = breach;
    _idle.stop();
    _deadline.stop();
    // Stays the last statement, here and in the callers: receive() may go on inside this call and
    // destroy the limiter, so no member may be touched after it.
    _reply->abort();
}
