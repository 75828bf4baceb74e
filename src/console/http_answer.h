// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "common/json.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <memory>

class QNetworkReply;
class QObject;

// One complete HTTP answer of the console: its status, its body and the reply
// it came in (for the header fields). A connection that fails before a complete
// answer arrives is a NetworkError instead.
class HttpAnswer
{
public:
    // Waits for the reply to finish and takes it over.
    static QCoro::Task<HttpAnswer> receive(QNetworkReply *reply);

    int status() const { return _status; }
    const QByteArray &body() const { return _body; }
    const QNetworkReply &reply() const { return *_reply; }

    // The body as text, decoded by the charset of the answer's Content-Type.
    QString text() const;
    // The body as a JSON object; nlohmann's parse or type error otherwise.
    Json jsonObject() const;

private:
    struct DeleteLater {
        void operator()(QObject *object) const;
    };

    std::unique_ptr<QNetworkReply, DeleteLater> _reply;
    int _status = 0;
    QByteArray _body;
};
