// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "console/request_limits.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

class QNetworkReply;

// Holds one reply to its limits: aborts it when nothing has moved for the idle
// time-out, when its whole deadline (if any) has passed, or as soon as its response is known to exceed the size cap
// (by its Content-Length, by what has arrived, by what waits to be read). The reply then finishes as cancelled and
// `breach()` says why.
//
// Not QNetworkRequest::setTransferTimeout: only moved bytes restart Qt's clock,
// not the connection being made or the request going out, and it has no deadline.
//
// The body is taken in as it arrives, from a read buffer of bounded size: Qt's
// HTTP thread otherwise reads on without limit, and while its pieces come faster
// than the UI thread takes them it announces none of them, so a fast endless
// response would fill the memory unseen.
class ReplyLimiter : public QObject
{
    Q_OBJECT

public:
    enum class Breach { None, TimedOut, TooLarge };

    ReplyLimiter(QNetworkReply *reply, RequestLimits limits);

    Breach breach() const { return _breach; }
    // The body that arrived, with what is left to read in the reply.
    QByteArray takeBody();

private:
    void _progressed();
    void _checkSize(qint64 size);
    void _takeIn();
    void _abort(Breach breach);

    QNetworkReply *_reply;
    RequestLimits _limits;
    QTimer _idle;
    QTimer _deadline;
    QByteArray _body;
    Breach _breach = Breach::None;
};
