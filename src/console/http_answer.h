// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

// MERGE: the diagnosis engine and the logo fetcher, moved on a branch of their
// own, name the type by this name; goes once they include http_response.h.
#include "console/http_response.h"

using HttpAnswer = HttpResponse;
