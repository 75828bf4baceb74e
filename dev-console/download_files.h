// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace vantrel::devconsole {

// Maps a decoded URL path below /download/ to a regular file inside the folder,
// and to nothing else: no "..", no absolute paths, no symlink leading out.
class DownloadFiles
{
public:
    explicit DownloadFiles(const std::filesystem::path &root);

    std::optional<std::filesystem::path> resolve(std::string_view relativePath) const;

    static bool isSafeRelativePath(std::string_view relativePath);

private:
    std::filesystem::path m_root;
};

} // namespace vantrel::devconsole
