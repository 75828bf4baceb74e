#pragma once

#include "platform/url_opener.h"

class DesktopUrlOpener : public UrlOpener
{
public:
    bool open(const QUrl &url) override;
};
