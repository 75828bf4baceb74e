// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "pages/screen_results.h"

#include <utility>

// Queues toasts and update offers behind the screen's front state: each setter stores first, then
// _release() sends whatever is held, so immediate and delayed results take the same path.
void ScreenResults::setInFront(bool inFront)
{
    if (_inFront == inFront)
        return;
    _inFront = inFront;
    Q_EMIT inFrontChanged();
    if (_inFront)
        _release();
}

void ScreenResults::toast(const QString &text, const QString &variant)
{
    _heldToast = Toast { text, variant };
    if (_inFront)
        _release();
}

void ScreenResults::offerUpdate(const UpdateInfo &info)
{
    _heldUpdate = info;
    if (_inFront)
        _release();
}

void ScreenResults::_release()
{
    // The held value is cleared before the signal goes out, so a handler that re-enters _release()
    // cannot send it twice.
    if (auto update = std::exchange(_heldUpdate, std::nullopt))
        Q_EMIT updateOffered(*update);
    if (auto shown = std::exchange(_heldToast, std::nullopt))
        Q_EMIT toastShown(shown->text, shown->variant);
}
