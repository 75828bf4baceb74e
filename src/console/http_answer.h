// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "common/json.h"
#include "console/request_limits.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <memory>

class QNetworkReply;
class QObject;

// One complete HTTP answer: its status, its body and the reply it came in (for
// the header fields). A connection that fails before a complete answer arrives,
// stalls past the limits' time-out or sends more than their cap is a NetworkError
// instead. Any HTTP user of the application reads its answers through here.
class HttpAnswer
{
public:
    // Waits for the reply to finish under the limits, and takes it over.
    static QCoro::Task<HttpAnswer> receive(QNetworkReply *reply, RequestLimits limits = {});

    int status() const { return _status; }
    const QByteArray &body() const { return _body; }
    const QNetworkReply &reply() const { return *_reply; }

    // The body as text, decoded by the charset of the answer's Content-Type.
    QString text() const;
    // The body as a JSON object; an AnswerError naming `request` otherwise.
    Json jsonObject(const QString &request) const;

private:
    struct DeleteLater {
        void operator()(QObject *object) const;
    };

    std::unique_ptr<QNetworkReply, DeleteLater> _reply;
    int _status = 0;
    QByteArray _body;
};
