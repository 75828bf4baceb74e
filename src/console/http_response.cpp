// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "console/http_response.h"

#include "console/answer_error.h"
#include "console/decoding_error.h"
#include "console/network_error.h"
#include "console/reply_limiter.h"

#include <QCoroNetworkReply>
#include <QNetworkReply>
#include <QStringDecoder>

#include <memory>
#include <optional>

namespace {

struct ContentType {
    QByteArray mimeType;
    QByteArray charset; // empty when the field names none
};

// By hand: Qt 6.4 hands over a header field whole and parses no parameters of it.
ContentType parseContentType(const QByteArray &field)
{
    const QList<QByteArray> parts = field.split(';');
    ContentType result { parts.first().trimmed().toLower(), {} };
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray parameter = parts[i].trimmed();
        const qsizetype equals = parameter.indexOf('=');
        if (equals < 0 || parameter.left(equals).trimmed().toLower() != "charset")
            continue;
        QByteArray value = parameter.mid(equals + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        result.charset = value;
    }
    return result;
}

// The decoder for a response's body, by its Content-Type. Stateless, so that a
// sequence cut off at the end of the body is an error instead of being held back
// for bytes that will never come.
QStringDecoder decoderFor(const QByteArray &contentTypeField)
{
    constexpr auto flags = QStringDecoder::Flag::Stateless;
    const ContentType contentType = parseContentType(contentTypeField);
    if (!contentType.charset.isEmpty()) {
        QStringDecoder named(contentType.charset.constData(), flags);
        // Qt takes "locale" for this machine's own encoding: no charset a console can mean.
        const bool local
            = QStringConverter::encodingForName(contentType.charset.constData()) == QStringConverter::System;
        if (named.isValid() && !local)
            return named;
    } else if (contentType.mimeType == "application/json") {
        return QStringDecoder(QStringDecoder::Utf8, flags);
    }
    // An unknown charset, and every other type without one: ISO-8859-1, the
    // HTTP default, which maps each byte to one character and cannot fail.
    return QStringDecoder(QStringDecoder::Latin1, flags);
}

// Qt's own UTF-16 and UTF-32 decoders report no error for a byte left over at
// the end (they put in a replacement character) nor for an unpaired surrogate.
bool isWholeUnicode(const QStringDecoder &decoder, const QByteArray &body, const QString &text)
{
    // A charset that Qt decodes through ICU (Shift_JIS, IBM943, ...) has no name of
    // Qt's own, and is none of the Unicode forms below.
    if (!decoder.name())
        return true;
    const std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForName(decoder.name());
    switch (encoding.value_or(QStringConverter::Utf8)) {
    case QStringConverter::Utf16:
    case QStringConverter::Utf16LE:
    case QStringConverter::Utf16BE:
        return body.size() % 2 == 0 && text.isValidUtf16();
    case QStringConverter::Utf32:
    case QStringConverter::Utf32LE:
    case QStringConverter::Utf32BE:
        return body.size() % 4 == 0 && text.isValidUtf16();
    default:
        return true;
    }
}

// Errors of the connection and the proxy; Qt's other errors stand for an HTTP
// status that did arrive, which the caller judges by the status itself.
bool isTransportFailure(QNetworkReply::NetworkError error)
{
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

struct DeleteLater {
    void operator()(QObject *object) const { object->deleteLater(); }
};

} // namespace

HttpResponse::HttpResponse(int status, RawHeaders headers, QByteArray body)
    : _status(status)
    , _headers(std::move(headers))
    , _body(std::move(body))
{ }

QCoro::Task<HttpResponse> HttpResponse::receive(QNetworkReply *reply, RequestLimits limits, NetworkError::Peer peer)
{
    const std::unique_ptr<QNetworkReply, DeleteLater> owned(reply);
    ReplyLimiter limiter(reply, limits);
    co_await reply;
    switch (limiter.breach()) {
    case ReplyLimiter::Breach::TimedOut:
        throw NetworkError::timedOut(peer);
    case ReplyLimiter::Breach::TooLarge:
        throw NetworkError::tooLarge(peer);
    case ReplyLimiter::Breach::None:
        break;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || isTransportFailure(reply->error()))
        throw NetworkError::unreachable(peer, reply->errorString());
    QByteArray body = limiter.takeBody();
    if (body.size() > limits.maxBodyBytes)
        throw NetworkError::tooLarge(peer);
    co_return HttpResponse(status.toInt(), reply->rawHeaderPairs(), std::move(body));
}

QByteArray HttpResponse::header(const QByteArray &name) const
{
    for (const auto &[fieldName, value] : _headers) {
        if (fieldName.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QString HttpResponse::text(const QString &answerName) const
{
    QStringDecoder decoder = decoderFor(header("Content-Type"));
    QString text = decoder.decode(_body);
    if (decoder.hasError() || !isWholeUnicode(decoder, _body, text)) {
        const QByteArray charset
            = decoder.name() ? QByteArray(decoder.name()) : parseContentType(header("Content-Type")).charset;
        throw DecodingError(answerName, QString::fromLatin1(charset));
    }
    return text;
}

Json HttpResponse::jsonObject(const QString &request) const
{
    // Without exceptions: nlohmann's parse error would quote the bytes it read last.
    Json value = Json::parse(text(AnswerError::answerName(request)).toStdString(), nullptr, false);
    if (value.is_discarded())
        throw AnswerError::notJson(request);
    if (!value.is_object())
        throw AnswerError::notAnObject(request);
    return value;
}
