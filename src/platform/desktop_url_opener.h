// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/url_opener.h"

class DesktopUrlOpener : public UrlOpener
{
public:
    bool open(const QUrl &url) override;
};
