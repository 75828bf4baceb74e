// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

// The version file as the update check reads it once it has arrived. Input: one byte
// choosing the status, the Content-Type up to the first NUL, the running version up
// to the next NUL, then the body.
#include "console/decoding_error.h"
#include "console/http_response.h"
#include "console/update_check_error.h"
#include "console/update_service.h"
#include "fuzz_input.h"
#include "fuzz_qt.h"
#include "fuzz_target.h"

#include <array>

namespace {

const QString baseUrl = QStringLiteral("https://downloads.example/vantrel");
const QString versionFile = QStringLiteral("下载服务器的版本文件");

QString textOf(std::string_view bytes)
{
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

int statusOf(std::uint8_t choice)
{
    static constexpr std::array statuses { 204, 301, 302, 404, 500, 0 };
    return choice < 192 ? 200 : statuses[choice % statuses.size()];
}

bool isPadded(const QString &text)
{
    return !text.isEmpty() && (text.front().isSpace() || text.back().isSpace());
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
    const std::string_view contentType = input.until('\0');
    const QString currentVersion = textOf(input.until('\0'));
    const std::string_view body = input.rest();
    const HttpResponse answer(status,
        { { "Content-Type", QByteArray(contentType.data(), qsizetype(contentType.size())) } },
        QByteArray(body.data(), qsizetype(body.size())));

    try {
        const UpdateInfo info = UpdateService::readVersionFile(answer, currentVersion, baseUrl);
        // Only a published, non-empty version of an answer that is no error page.
        FUZZ_CHECK(status == 200);
        FUZZ_CHECK(!info.latestVersion.isEmpty() && !isPadded(info.latestVersion));
        FUZZ_CHECK(info.latestVersion == answer.text(versionFile).trimmed());
        // The running version is compared as it stands, never trimmed.
        FUZZ_CHECK(info.currentVersion == currentVersion);
        FUZZ_CHECK(info.hasUpdate == (info.latestVersion != currentVersion));
        // The package address is fixed by the build, whatever the file says.
        FUZZ_CHECK(info.downloadUrl
            == (info.hasUpdate ? baseUrl + QStringLiteral("/app/") + UpdateService::packageName() : QString()));
    } catch (const UpdateCheckError &) {
        FUZZ_CHECK(status != 200 || answer.text(versionFile).trimmed().isEmpty());
    } catch (const DecodingError &error) {
        // Only the body of a 200 is read, and the error names the file, not its bytes.
        FUZZ_CHECK(status == 200);
        const std::string_view text = error.what();
        FUZZ_CHECK(text.starts_with(versionFile.toStdString() + "不是有效的 ") && text.ends_with(" 文本"));
    }
    return 0;
}
