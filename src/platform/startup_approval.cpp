// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "platform/startup_approval.h"

namespace StartupApproval {

// Only the lowest bit of the first byte decides, so 0x03 blocks the run; empty data allows it.
bool allowsRun(const std::optional<QByteArray> &approval)
{
    if (!approval || approval->isEmpty())
        return true;
    return (static_cast<unsigned char>(approval->front()) & 1U) == 0;
}

}
