// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

/*
 * Vantrel agent core: the C interface the desktop app opens at run time.
 *
 * Ownership: every function below except FreeCString returns a string that the
 * library allocated. It is never NULL, it is UTF-8, and the caller must hand it
 * back to FreeCString exactly once (never to free() or delete). Arguments stay
 * owned by the caller and are only read during the call.
 *
 * All functions may be called from any thread and return at once; only
 * StopAgent waits, briefly, for the worker thread to end.
 */

// A C interface: C callers have no <cstdint>.
#include <stdint.h> // NOLINT(modernize-deprecated-headers)

#if defined(_WIN32)
#if defined(VANTREL_AGENT_BUILD)
#define VANTREL_AGENT_API __declspec(dllexport)
#else
#define VANTREL_AGENT_API __declspec(dllimport)
#endif
#else
#define VANTREL_AGENT_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* config_json: {"server":"http://host:port","token":"...","node_id":"...",
 * "connect_ip":["..."],"debug":false}, at most 64 KiB. Answers
 * {"status":"started"} or {"error":"..."} when the config is invalid or too
 * long, or the agent already runs. */
VANTREL_AGENT_API char* StartAgent(const char* config_json);

/* Answers {"status":"stopped"} or {"error":"..."} when nothing runs. */
VANTREL_AGENT_API char* StopAgent(void);

/* Answers {"running":bool,"connected":bool}. */
VANTREL_AGENT_API char* GetStatus(void);

/* Answers {"logs":["..."],"offset":next}: the kept lines from a position on,
 * oldest first, a bounded page per call, each line at most 1024 bytes.
 * Positions count every line ever logged and outgrow 32 bits, so offset holds
 * only their low 32 bits: it stands for the position with those bits nearest
 * the log's own. Pass the returned offset (its low 32 bits) to the next call to
 * get only newer lines, past 2^31 and 2^32 alike. */
VANTREL_AGENT_API char* GetLogs(int32_t offset);

/* Answers the plain version text, e.g. 1.0.0 (not JSON). */
VANTREL_AGENT_API char* GetVersion(void);

/* Releases a string returned by the functions above; NULL is ignored. */
VANTREL_AGENT_API void FreeCString(char* s);

#ifdef __cplusplus
}
#endif
