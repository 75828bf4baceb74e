// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

// What drawing a logo costs now that it happens in a painter process of its own:
// the whole round trip (start, shut in, decode, draw, hand back) against drawing
// the same bytes in this process, which is what the app did before, in one run.
#include "await_task.h"
#include "hostile_pictures.h"
#include "ratio_reporter.h"

#include "logo/child_limits.h"
#include "logo/logo_drawing.h"
#include "logo/logo_painter.h"

#include <QGuiApplication>

#include <cstdio>

namespace {

const QSize box(64, 64);

QByteArray png()
{
    return HostilePictures::flatPng(256, 0xFF2563EB);
}

QByteArray svg()
{
    return HostilePictures::svgAround("<rect width=\"8\" height=\"8\" rx=\"2\" fill=\"#2563EB\"/>"
                                      "<path d=\"M2 2l2 4 2-4\" stroke=\"#fff\" fill=\"none\"/>");
}

template <QByteArray (*bytes)()> void inProcess(benchmark::State &state)
{
    const QByteArray body = bytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(LogoDrawing::draw(body, box));
}

template <QByteArray (*bytes)()> void inPainter(benchmark::State &state)
{
    const QByteArray body = bytes();
    for (auto _ : state) {
        const QImage picture = awaitTask(LogoPainter::paint(body, box, ChildLimits::wallClock));
        if (picture.isNull()) {
            state.SkipWithError("the painter drew nothing");
            return;
        }
    }
}

BENCHMARK(inProcess<png>)->Name("pngInProcess")->Unit(benchmark::kMicrosecond);
BENCHMARK(inPainter<png>)->Name("pngInPainter")->Unit(benchmark::kMillisecond);
BENCHMARK(inProcess<svg>)->Name("svgInProcess")->Unit(benchmark::kMicrosecond);
BENCHMARK(inPainter<svg>)->Name("svgInPainter")->Unit(benchmark::kMillisecond);

void printCost(const RatioReporter &reporter, const char *what, const char *painter, const char *floor)
{
    const double painterNs = reporter.nanoseconds(painter);
    const double floorNs = reporter.nanoseconds(floor);
    if (painterNs > 0 && floorNs > 0)
        std::printf(
            "%-10s %8.1f ms in the painter, %6.0fx drawing it here\n", what, painterNs / 1e6, painterNs / floorNs);
}

}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    LogoDrawing::prepare();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    printCost(reporter, "png logo:", "pngInPainter", "pngInProcess");
    printCost(reporter, "svg logo:", "svgInPainter", "svgInProcess");
    return 0;
}
