// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "common/json.h"

#include <QString>

#include <cstdint>
#include <string>

// The one place that knows the agent core library: it opens it, binds its six C
// functions and moves text across with the library's ownership rules. One instance
// per process; calls are synchronous and come from the UI thread only.
class AgentCoreFFI
{
public:
    // The process-wide instance. The first call opens the library; if that fails the
    // error (AgentCoreLoadError) reaches the caller and the next call starts over.
    static AgentCoreFFI &instance();

    AgentCoreFFI(const AgentCoreFFI &) = delete;
    AgentCoreFFI &operator=(const AgentCoreFFI &) = delete;

    Json startAgent(const Json &config);
    Json stopAgent();
    Json getStatus();
    // Only the low 32 bits of the offset reach the library, read as a signed number.
    Json getLogs(std::int64_t offset);
    // The version text exactly as the library returned it.
    QString getVersion();

private:
    // Which library the process runs is no caller's choice: only the tests' fake
    // core, by friendship, puts a scripted one in place.
    friend class FakeCore;

    // The bare file name the next construction opens (still found through the
    // loader's search rule), and dropping the instance so that the next request
    // constructs again.
    static void setLibraryFileNameForTesting(std::string fileName);
    static void resetInstanceForTesting();

    using StartAgentFn = char *(*)(const char *);
    using NoArgumentFn = char *(*)();
    using GetLogsFn = char *(*)(std::int32_t);
    using FreeCStringFn = void (*)(char *);

    AgentCoreFFI();
    void _init();
    std::string _callAndFree(char *answer);
    Json _takeObject(char *answer);

    void *_lib = nullptr;
    StartAgentFn _startAgent = nullptr;
    NoArgumentFn _stopAgent = nullptr;
    NoArgumentFn _getStatus = nullptr;
    GetLogsFn _getLogs = nullptr;
    NoArgumentFn _getVersion = nullptr;
    FreeCStringFn _freeCString = nullptr;
};
