// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "download_files.h"

#include <algorithm>

namespace vantrel::devconsole {

namespace fs = std::filesystem;

// Resolves request paths to files in two steps: the text is checked segment by segment, then the
// real location is compared with the canonical root. The constructor throws if the root does not
// exist.
DownloadFiles::DownloadFiles(const fs::path &root)
    : m_root(fs::canonical(root))
{ }

bool DownloadFiles::isSafeRelativePath(std::string_view relativePath)
{
    if (relativePath.empty() || relativePath.front() == '/')
        return false;
    std::size_t start = 0;
    // The <= lets the loop see the empty segment after a trailing slash, so "a/" is rejected.
    while (start <= relativePath.size()) {
        const auto end = std::min(relativePath.find('/', start), relativePath.size());
        const auto segment = relativePath.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..")
            return false;
        start = end + 1;
    }
    return std::none_of(relativePath.begin(), relativePath.end(),
        [](char c) { return c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

std::optional<fs::path> DownloadFiles::resolve(std::string_view relativePath) const
{
    if (!isSafeRelativePath(relativePath))
        return std::nullopt;
    std::error_code error;
    const fs::path file = fs::canonical(m_root / fs::path(relativePath), error);
    if (error || !fs::is_regular_file(file, error))
        return std::nullopt;
    // canonical() resolved every symlink, so the result must still lie below the root.
    const auto [rootEnd, fileIt] = std::mismatch(m_root.begin(), m_root.end(), file.begin(), file.end());
    // Paths are compared by component, so "/srv/files-old" does not pass as lying below
    // "/srv/files".
    if (rootEnd != m_root.end() || fileIt == file.end())
        return std::nullopt;
    return file;
}

} // namespace vantrel::devconsole
