// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

class QQmlApplicationEngine;

namespace Vantrel {
// Fixes what every screen shares (locale, control style) and loads the root
// window. False when the window could not be created.
bool start(QQmlApplicationEngine &engine);
}
