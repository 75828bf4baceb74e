// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <string>

// The platform's dynamic loader, the one place that differs between systems.
// Failures throw AgentCoreLoadError carrying the loader's own text.
// Not QLibrary: it binds lazily unless told otherwise, tries other file names
// than the bare one it is given, and wraps the loader's text in English of its
// own, which the start-up screen would then show.
namespace DynamicLibrary {
// The agent core's file name on this platform, without a directory part.
std::string agentCoreFileName();

// Opens a library by its bare name through the loader's search rule. Never closed.
void *open(const std::string &fileName);

void *symbol(void *library, const std::string &fileName, const char *name);
}
