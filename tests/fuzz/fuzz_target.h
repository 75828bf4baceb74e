// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// The two entry points every fuzz target defines, under libFuzzer's names so that
// the same file is a libFuzzer executable or a corpus replay test.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

// A rule the code under test promises and this input broke: the process stops, so
// libFuzzer keeps the input as a crash and the replay test fails on it.
[[noreturn]] inline void fuzzRuleBroken(const char *rule, const char *file, int line)
{
    std::fprintf(stderr, "%s:%d: rule broken: %s\n", file, line, rule);
    std::abort();
}
#define FUZZ_CHECK(rule) ((rule) ? void() : fuzzRuleBroken(#rule, __FILE__, __LINE__))
