// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

class QNetworkAccessManager;
class QNetworkRequest;
class QUrl;

// The one QNetworkAccessManager of the process, made on first use and owned by the
// application object. Qt's own cookie handling is off: ApiService keeps the
// console's cookies itself and decides which request carries them.
//
// Redirects are not followed, by the manager nor by any request made here: a
// redirect to another host would carry the console's session cookie there (and
// turn a POST into a GET), and the other host's 200 would count as the console's.
// A 3xx is a response like any other that is not 200.
namespace NetworkAccess {
// Throws NetworkError while no application runs (before it is made, and from the
// moment it begins to end): a manager made then would belong to nobody, and Qt
// Network would tie its own clean-up to the missing application, which it reports
// on standard error ("QObject::connect(QObject, Unknown): invalid nullptr
// parameter"). A request that late has nobody left to take its response anyway.
QNetworkAccessManager &manager();
// A request that follows no redirect and to which Qt adds no cookie; read its
// response with HttpResponse::receive, which holds it to a time limit and a size cap.
QNetworkRequest request(const QUrl &url);
}
