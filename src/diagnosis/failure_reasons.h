// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QAbstractSocket>
#include <QList>
#include <QSslError>
#include <QString>

// Why a step towards the console failed, in Chinese, as the diagnosis shows it.
namespace FailureReasons {

// Why a connection failed or ended.
QString ofSocket(const QAbstractSocket &socket);
// Why a certificate is not trusted, each reason once.
QString ofCertificate(const QList<QSslError> &errors);

}
