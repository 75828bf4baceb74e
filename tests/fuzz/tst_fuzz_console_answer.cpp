// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

// The console's answers as the client decodes them, once they have arrived: status,
// header fields (charset, cookies), body. Input: one byte choosing the status, the
// header fields up to the first NUL (separated by CR, each a name, ':' and a value),
// then the body.
#include "console/answer_error.h"
#include "console/api_exception.h"
#include "console/console_answers.h"
#include "console/cookie_jar.h"
#include "console/decoding_error.h"
#include "console/http_response.h"
#include "fuzz_input.h"
#include "fuzz_qt.h"
#include "fuzz_target.h"

#include <array>

namespace {

const QString signIn = QStringLiteral("登录");
const QString nodeGroup = QStringLiteral("创建本地节点组");
const QString siteConfig = QStringLiteral("获取站点配置");

int statusOf(std::uint8_t choice)
{
    // Mostly 200, so that bodies get decoded; then the statuses that mean something.
    static constexpr std::array statuses { 201, 204, 301, 400, 401, 403, 404, 429, 500, 503, 0, 999 };
    return choice < 128 ? 200 : statuses[choice % statuses.size()];
}

bool isText(const std::exception &error, const std::exception &expected)
{
    return std::string_view(error.what()) == std::string_view(expected.what());
}

// A broken answer is named by the request and what was wrong, never by its bytes.
bool isBrokenAnswerText(const AnswerError &error, const QString &request, const char *field)
{
    return isText(error, AnswerError::notJson(request)) || isText(error, AnswerError::notAnObject(request))
        || isText(error, AnswerError::wrongType(request, field));
}

// Bytes that are no text in the answer's charset are named the same way.
bool isUndecodableText(const DecodingError &error, const QString &request)
{
    const std::string_view text = error.what();
    return text.starts_with(AnswerError::answerName(request).toStdString() + "不是有效的 ") && text.ends_with(" 文本");
}

QString fixedRefusal(const QString &request, int status)
{
    return request + QStringLiteral("失败 (") + QString::number(status) + u')';
}

// The console's own message when its answer is an object holding text there.
std::optional<QString> consoleMessage(const HttpResponse &answer)
{
    const Json body = Json::parse(answer.text(signIn).toStdString(), nullptr, false);
    if (!body.is_object() || !body.contains("message") || !body["message"].is_string())
        return std::nullopt;
    return QString::fromStdString(body["message"].get<std::string>());
}

void checkSiteConfig(const HttpResponse &answer)
{
    try {
        const Json config = ConsoleAnswers::siteConfig(answer);
        FUZZ_CHECK(config.is_object());
        FUZZ_CHECK(answer.status() == 200 || config.empty());
    } catch (const AnswerError &error) {
        FUZZ_CHECK(answer.status() == 200);
        FUZZ_CHECK(isBrokenAnswerText(error, siteConfig, ""));
    } catch (const DecodingError &error) {
        FUZZ_CHECK(answer.status() == 200 && !answer.body().isEmpty());
        FUZZ_CHECK(isUndecodableText(error, siteConfig));
    }
}

void checkSignIn(const HttpResponse &answer)
{
    try {
        ConsoleAnswers::checkAccepted(answer, signIn);
        FUZZ_CHECK(answer.status() == 200);
    } catch (const ApiException &refusal) {
        FUZZ_CHECK(answer.status() != 200);
        FUZZ_CHECK(refusal.message == consoleMessage(answer).value_or(fixedRefusal(signIn, answer.status())));
    } catch (const AnswerError &error) {
        FUZZ_CHECK(answer.status() != 200 && !answer.body().isEmpty());
        FUZZ_CHECK(isBrokenAnswerText(error, signIn, "message"));
    } catch (const DecodingError &error) {
        FUZZ_CHECK(answer.status() != 200 && !answer.body().isEmpty());
        FUZZ_CHECK(isUndecodableText(error, signIn));
    }
}

void checkNodeGroup(const HttpResponse &answer)
{
    try {
        ConsoleAnswers::token(ConsoleAnswers::nodeGroup(answer));
        FUZZ_CHECK(answer.status() == 200);
    } catch (const ApiException &refusal) {
        // The body of a refused node group request is never read.
        FUZZ_CHECK(refusal.message == fixedRefusal(nodeGroup, answer.status()));
    } catch (const AnswerError &error) {
        FUZZ_CHECK(answer.status() == 200);
        FUZZ_CHECK(isBrokenAnswerText(error, nodeGroup, "token"));
    } catch (const DecodingError &error) {
        FUZZ_CHECK(answer.status() == 200 && !answer.body().isEmpty());
        FUZZ_CHECK(isUndecodableText(error, nodeGroup));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    return startQtApplication(argc, argv);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    const int status = statusOf(input.byte());
    HttpResponse::RawHeaders fields;
    {
        const std::string_view block = input.until('\0');
        FuzzInput lines(reinterpret_cast<const std::uint8_t *>(block.data()), block.size());
        while (!lines.atEnd()) {
            const std::string_view line = lines.until('\r');
            const std::size_t colon = std::min(line.find(':'), line.size());
            fields.append({ QByteArray(line.data(), qsizetype(colon)),
                QByteArray(line.data() + colon, qsizetype(line.size() - colon)).mid(1).trimmed() });
        }
    }
    const std::string_view body = input.rest();
    const HttpResponse answer(status, fields, QByteArray(body.data(), qsizetype(body.size())));

    checkSiteConfig(answer);
    checkSignIn(answer);
    checkNodeGroup(answer);

    CookieJar cookies;
    cookies.takeSetCookies(answer.headers());
    CookieJar stored;
    stored.load(cookies.header());
    FUZZ_CHECK(stored.entries() == cookies.entries());
    return 0;
}
