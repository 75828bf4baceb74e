// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

// The logo painter: reads a logo's bytes on stdin, writes the picture fitted to
// the box its arguments name (width, height) on stdout as one LogoFrame, and ends.
// Exit status 0 with a frame, 1 with nothing drawn, 2 when it could not shut
// itself in. The app starts it with its limits already set (logo_painter.cpp).

#include "logo/child_sandbox.h"
#include "logo/logo_drawing.h"
#include "logo/logo_frame.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

namespace {

// A logo body is at most a megabyte when the app fetches it.
constexpr qsizetype maxInput = qsizetype { 1024 } * 1024;

int sideOf(const char *text)
{
    bool ok = false;
    const int side = QByteArray(text).toInt(&ok);
    return ok && side >= 1 && side <= LogoFrame::maxSide ? side : 0;
}

// At most one byte past the cap, which tells that the body was too long.
QByteArray readInput()
{
    QByteArray input;
    char chunk[64 * 1024];
    while (input.size() <= maxInput) {
        const size_t read = std::fread(chunk, 1, sizeof chunk, stdin);
        if (read == 0)
            break;
        input.append(chunk, qsizetype(read));
    }
    return input;
}

bool writeAll(const QByteArray &bytes)
{
    return std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size())
        && std::fflush(stdout) == 0;
}

// Ends at once: nothing is left to tidy in a process that lives for one picture,
// and exit handlers (a sanitizer's leak check among them) would need what the
// sandbox has taken away.
[[noreturn]] void end(int status)
{
    std::fflush(stdout);
    std::_Exit(status);
}

}

int main(int argc, char *argv[])
{
    if (argc != 3)
        return 1;
    const QSize box(sideOf(argv[1]), sideOf(argv[2]));
    if (box.isEmpty())
        return 1;
    // Drawn into memory: no display server, and no platform theme that would open
    // a session bus.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("QT_QPA_PLATFORMTHEME");
    const QGuiApplication app(argc, argv);
    LogoDrawing::prepare();
    if (!ChildSandbox::enter())
        end(2);
    const QByteArray input = readInput();
    if (input.size() > maxInput)
        end(1);
    const QImage picture = LogoDrawing::draw(input, box);
    if (picture.isNull())
        end(1);
    end(writeAll(LogoFrame::encode(picture)) ? 0 : 1);
}
