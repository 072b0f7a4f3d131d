// Runs the real engine with real GL on a native window under X through simulated hours of clock
// time, as fast as the machine draws. The clock is injected and moves one second every eleven
// ticks, so that each change of the hours, minutes and seconds gets its whole eleven-frame turn.
// Checks after every tick: no GL error; each drum starts a turn exactly when its value changes
// and at no other time, and stands still showing the clock's value once the turn is over; the
// hour drum's caption follows the time. Once per simulated hour it prints the resident memory;
// after the first hour it must stay within 2 % of that hour's figure.
// Usage: tumbra_long_run [--start HH:MM:SS] [--minutes N]
//        tumbra_long_run --timer-check
// Exits 0 when every check held, 1 otherwise, 77 without a display.
// With --timer-check it only runs a 40 ms timer, as the windows do, for 50 ticks and prints how
// far the wall clock moved meanwhile: under libfaketime with a speed factor the caller compares
// that with the real time the run took.

#include <QDateTime>
#include <QGuiApplication>
#include <QTimer>

#include <GL/gl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "clock/Tumbra.h"
#include "fakes/Fakes.h"
#include "platform/gl/RealGL.h"
#include "platform/qt/FaceRaster.h"
#include "platform/qt/GLWindowPanel.h"

namespace {

constexpr int kTicksPerSecond = 11;

long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The value each drum must show, and the hour drum's caption.
struct TShown {
    int Values[3];
    std::string Caption;
};

TShown ShownAt(int second) {
    const int h = second / 3600 % 24;
    const int m = second / 60 % 60;
    const int s = second % 60;
    return {{h % 12 == 0 ? 12 : h % 12, m, s}, h >= 12 ? "PM" : "AM"};
}

}  // namespace

int TimerCheck() {
    const qint64 wallStart = QDateTime::currentMSecsSinceEpoch();
    int ticks = 0;
    QTimer timer;
    timer.setInterval(40);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (++ticks == 50) {
            QCoreApplication::exit(0);
        }
    });
    timer.start();
    QCoreApplication::exec();
    std::printf("50 ticks of 40 ms; the wall clock moved %.1f s\n",
                (QDateTime::currentMSecsSinceEpoch() - wallStart) / 1000.0);
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--timer-check") == 0) {
        QCoreApplication app(argc, argv);
        return TimerCheck();
    }
    int start = 11 * 3600 + 55 * 60;
    long minutes = 10;
    for (int i = 1; i + 1 < argc; i += 2) {
        int h, m, s;
        if (std::strcmp(argv[i], "--start") == 0 &&
            std::sscanf(argv[i + 1], "%d:%d:%d", &h, &m, &s) == 3) {
            start = h * 3600 + m * 60 + s;
        } else if (std::strcmp(argv[i], "--minutes") == 0) {
            minutes = std::atol(argv[i + 1]);
        } else {
            std::fprintf(stderr, "usage: %s [--start HH:MM:SS] [--minutes N]\n", argv[0]);
            return 2;
        }
    }
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        std::fprintf(stderr, "No X display: run under scripts/xvfb.sh.\n");
        return 77;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);

    TGLWindowPanel window;
    window.resize(320, 240);
    window.show();

    TFakeClock clock;
    TRealGL gl;
    TQtFaceRaster raster;
    TFakeApplication application;
    TFakeKeyStore keys;
    TFakeFileSystem files;
    TPlatform platform;
    platform.Clock = &clock;
    platform.GL = &gl;
    platform.Raster = &raster;
    platform.App = &application;
    platform.Keys = &keys;
    platform.Files = &files;

    int failures = 0;
    const auto fail = [&](long tick, const std::string& what) {
        if (++failures <= 20) {
            std::fprintf(stderr, "FAIL at tick %ld: %s\n", tick, what.c_str());
        }
    };

    long turns[3] = {0, 0, 0};
    long changes[3] = {0, 0, 0};
    long firstHourKiB = 0, maxKiB = 0;
    const long seconds = minutes * 60;
    {
        TTumbra engine(&window, platform);
        engine.SetShowSeconds(true);
        // The first tick sets up the surface; the second starts every drum's turn to the time.
        clock.Set(start / 3600 % 24, start / 60 % 60, start % 60);
        engine.Render();
        if (!engine.GLReady()) {
            std::fprintf(stderr, "no GL surface\n");
            return 1;
        }
        TShown before{{0, 0, 0}, ""};
        long tick = 0;
        for (long second = 0; second <= seconds; ++second) {
            const int now = start + static_cast<int>(second);
            clock.Set(now / 3600 % 24, now / 60 % 60, now % 60);
            const TShown shown = ShownAt(now);
            for (int t = 0; t < kTicksPerSecond; ++t, ++tick) {
                engine.Render();
                if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
                    fail(tick, "GL error " + std::to_string(error));
                }
                for (int d = 0; d < 3; ++d) {
                    const TDrumlet& drum = engine.Drum(d);
                    const bool changed = shown.Values[d] != before.Values[d];
                    if (t == 0 && changed) {
                        ++changes[d];
                    }
                    // The tick of the change draws the first frame of eleven; the eleventh
                    // ends the turn, ten ticks later.
                    const bool spinning = changed && t < kTicksPerSecond - 1;
                    const int step = spinning ? t + 1 : 0;
                    if (drum.Spinning() && drum.Step() == 1) {
                        ++turns[d];
                    }
                    if (drum.Spinning() != spinning || drum.Step() != step) {
                        fail(tick, "drum " + std::to_string(d) +
                                       (drum.Spinning() ? " at step " + std::to_string(drum.Step())
                                                        : " still") +
                                       ", expected " +
                                       (spinning ? "step " + std::to_string(step) : "still"));
                    }
                    if (drum.Value() != shown.Values[d]) {
                        fail(tick, "drum " + std::to_string(d) + " shows " +
                                       std::to_string(drum.Value()) + " instead of " +
                                       std::to_string(shown.Values[d]));
                    }
                }
                if (engine.Drum(0).Caption() != shown.Caption) {
                    fail(tick,
                         "caption " + engine.Drum(0).Caption() + " instead of " + shown.Caption);
                }
            }
            before = shown;
            // Keep the window system served: expose and configure events, the X connection.
            QCoreApplication::processEvents();
            if (second % 3600 == 3599 || second == seconds) {
                const long kib = ResidentKiB();
                std::printf("simulated %.2f h (clock %02d:%02d:%02d): resident %ld KiB\n",
                            (second + 1) / 3600.0, now / 3600 % 24, now / 60 % 60, now % 60, kib);
                std::fflush(stdout);
                if (firstHourKiB == 0) {
                    firstHourKiB = kib;
                }
                maxKiB = std::max(maxKiB, kib);
            }
        }
        std::printf(
            "%ld ticks; changes and turns: hours %ld/%ld, minutes %ld/%ld, seconds %ld/%ld\n", tick,
            changes[0], turns[0], changes[1], turns[1], changes[2], turns[2]);
    }
    if (seconds >= 2 * 3600) {
        const double growth = 100.0 * (maxKiB - firstHourKiB) / firstHourKiB;
        std::printf(
            "resident memory after the first hour %ld KiB, largest later %ld KiB (%+.2f %%)\n",
            firstHourKiB, maxKiB, growth);
        if (growth >= 2.0) {
            std::fprintf(stderr, "FAIL: resident memory grew by %.2f %%\n", growth);
            ++failures;
        }
    }
    if (failures > 0) {
        std::fprintf(stderr, "%d check(s) failed\n", failures);
        return 1;
    }
    std::printf("all checks passed\n");
    return 0;
}
