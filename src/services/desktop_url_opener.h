/*
 * Declares an implementation of UrlOpener that overrides open() and adds no state.
 */
#pragma once

#include "url_opener.h"

class DesktopUrlOpener : public UrlOpener
{
public:
    bool open(const QUrl &url) override;
};
