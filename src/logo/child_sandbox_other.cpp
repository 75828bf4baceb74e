// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "logo/child_sandbox.h"

// Windows: the app holds the painter in a Job object (ChildLimits::hold); the
// painter does not shut itself in further.
namespace ChildSandbox {

bool enter()
{
    return true;
}

bool hasLandlock()
{
    return false;
}

}
