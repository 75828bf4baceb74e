// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

class QNetworkAccessManager;

// The one QNetworkAccessManager of the process, made on first use and owned by the
// application object. Qt's own cookie handling is off: ApiService keeps the
// console's cookies itself and decides which request carries them.
namespace NetworkAccess {
QNetworkAccessManager &manager();
}
