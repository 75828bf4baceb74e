// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "logo/child_sandbox.h"

#include <sandbox.h>

// The painter starts inside the app's App Sandbox (it is signed with the inherit
// entitlement only), which still lets it reach the network as the app may. The
// system's "pure computation" profile takes the rest away: no file, no network, no
// other process. Its interface is deprecated, not gone, and is what Chromium's and
// WebKit's helper processes still build on.
namespace ChildSandbox {

bool enter()
{
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wdeprecated-declarations"
    char *error = nullptr;
    const bool entered = sandbox_init(kSBXProfilePureComputation, SANDBOX_NAMED, &error) == 0;
    if (error)
        sandbox_free_error(error);
#pragma clang diagnostic pop
    return entered;
}

bool hasLandlock()
{
    return false;
}

}
