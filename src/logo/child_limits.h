// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QtGlobal>

#include <chrono>

class QProcess;

// The limits the app puts on the logo painter, which the painter cannot lift.
namespace ChildLimits {

// Address space: the painter's own Qt with a few decoded pictures fits well within.
constexpr qint64 addressSpaceBytes = qint64 { 768 } * 1024 * 1024;
// Processor time: a logo takes a few milliseconds to draw.
constexpr std::chrono::seconds processorTime { 2 };
// Wall clock, after which the app kills it: processor time plus start-up.
constexpr std::chrono::milliseconds wallClock { 2500 };

// Set before the process starts. POSIX: in the forked child before exec, resource
// limits with the hard limit as low as the soft one (address space, processor
// time, no core file, no file growth), and every descriptor but 0, 1 and 2 closed
// on exec. Windows: nothing before the start (see hold()).
void apply(QProcess &process);
// Called once the process has started and before it is sent a byte. Windows: puts
// it in the app's one Job object for painters, which caps each one's memory and
// processor time, keeps them off the desktop's shared state and kills them with
// the app. False when that failed. POSIX: nothing left to do.
bool hold(QProcess &process);

}
