// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "common/json.h"
#include "console/network_error.h"
#include "console/request_limits.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <utility>

class QNetworkReply;

// One complete HTTP response: its status, its header fields and its body. A
// connection that fails before a complete response arrives, stalls past the limits'
// time-out or sends more than their cap is a NetworkError instead. Any HTTP user of
// the application reads its responses through here.
class HttpResponse
{
public:
    // The fields as Qt hands them over: one per name, repeated Set-Cookie fields
    // joined by newlines and other repeated fields by ", ".
    using RawHeaders = QList<std::pair<QByteArray, QByteArray>>;

    // Waits for the reply to finish under the limits, takes what it brought and
    // lets it go. A NetworkError names `peer` as the one that failed.
    static QCoro::Task<HttpResponse> receive(
        QNetworkReply *reply, RequestLimits limits = {}, NetworkError::Peer peer = NetworkError::Peer::Console);

    // The response as receive() makes it; the decoding below needs nothing more.
    HttpResponse(int status, RawHeaders headers, QByteArray body);

    int status() const { return _status; }
    const QByteArray &body() const { return _body; }
    const RawHeaders &headers() const { return _headers; }
    // The first field of that name, matched without case; empty when there is none.
    QByteArray header(const QByteArray &name) const;

    // The body as text, decoded by the charset of the response's Content-Type. A body
    // that is not valid in that charset is a DecodingError naming the response as
    // `answerName`; a byte order mark at the start is no part of the text.
    QString text(const QString &answerName) const;
    // The body as a JSON object; a DecodingError or an AnswerError naming `request`
    // otherwise.
    Json jsonObject(const QString &request) const;

private:
    int _status;
    RawHeaders _headers;
    QByteArray _body;
};
