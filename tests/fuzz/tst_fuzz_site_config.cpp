// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

// The site configuration as the login screen reads it: the body of the console's
// 200 response, decoded by the client, then its five keys. Input: the body.
#include "console/answer_error.h"
#include "console/console_answers.h"
#include "console/decoding_error.h"
#include "console/http_response.h"
#include "console/site_config.h"
#include "fuzz_qt.h"
#include "fuzz_target.h"

namespace {

// What a key holds when it is text, else the screen's own default.
QString textOr(const Json &map, const char *key, const QString &fallback)
{
    const auto found = map.find(key);
    return found != map.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : fallback;
}

// Registration is closed only by false, a zero integer, or a text other than "true"
// and "1"; anything else (absent, null, a fraction, a list) leaves it offered.
bool registerOffered(const Json &map)
{
    const auto found = map.find("ALLOW_REGISTER");
    if (found == map.end())
        return true;
    if (found->is_boolean())
        return found->get<bool>();
    if (found->is_number_integer())
        return *found != 0;
    if (found->is_string())
        return *found == "true" || *found == "1";
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    return startQtApplication(argc, argv);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const HttpResponse answer(200, { { "Content-Type", "application/json" } },
        QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    Json map = Json::object();
    SiteConfig config;
    try {
        map = ConsoleAnswers::siteConfig(answer);
        config = SiteConfig(map);
    } catch (const AnswerError &) {
        // The screen keeps its defaults when the configuration cannot be read.
    } catch (const DecodingError &) {
        // Nor when it is no UTF-8.
    }
    FUZZ_CHECK(config.siteName() == textOr(map, "SITE_NAME", QStringLiteral("Vantrel")));
    FUZZ_CHECK(config.siteDescription() == textOr(map, "SITE_DESCRIPTION", QString()));
    FUZZ_CHECK(config.notice() == textOr(map, "NOTICE", QString()));
    FUZZ_CHECK(config.logoUrl() == textOr(map, "LOGO_URL", QString()));
    FUZZ_CHECK(config.allowRegister() == registerOffered(map));
    return 0;
}
