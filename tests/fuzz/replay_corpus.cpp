// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

// The main of a fuzz target in the normal and the sanitizer builds: every file of
// the target's committed corpus goes through LLVMFuzzerTestOneInput once, in name
// order, so each input that once found a fault is tried again on every test run.
// A target reports a broken rule by aborting, which fails the test.
#include "fuzz_target.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char **argv)
{
    const std::filesystem::path corpus = VANTREL_FUZZ_CORPUS;
    std::error_code error;
    std::vector<std::filesystem::path> files;
    for (const auto &entry : std::filesystem::directory_iterator(corpus, error)) {
        if (entry.is_regular_file())
            files.push_back(entry.path());
    }
    if (error || files.empty()) {
        std::fprintf(stderr, "no corpus in %s\n", corpus.c_str());
        return 1;
    }
    std::sort(files.begin(), files.end());

    LLVMFuzzerInitialize(&argc, &argv);
    for (const auto &file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<char> bytes { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
        // An empty input still gets a valid pointer, as libFuzzer gives it.
        static const std::uint8_t none = 0;
        const auto *data = bytes.empty() ? &none : reinterpret_cast<const std::uint8_t *>(bytes.data());
        LLVMFuzzerTestOneInput(data, bytes.size());
    }
    std::printf("%zu inputs of %s replayed\n", files.size(), corpus.c_str());
    return 0;
}
