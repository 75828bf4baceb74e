// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QSize>
#include <QString>

#include <chrono>

// Pictures from outside drawn where they cannot hurt the app: in a short-lived
// process of the logo painter, started for each picture with ChildLimits and shut
// in by ChildSandbox, that is handed the bytes and hands back pixels. The app never
// waits for it on its own thread, and takes back nothing but one LogoFrame that
// fits the box it asked for.
namespace LogoPainter {

// The painter's executable, installed beside the app library (in the app's folder
// on macOS and Windows).
QString program();
// The picture fitted to `box`; null when the painter could not be started, crashed,
// hit a limit, ran past `deadline` (then it is killed) or answered anything but a
// frame that fits.
QCoro::Task<QImage> paint(QByteArray bytes, QSize box, std::chrono::milliseconds deadline);

}
