// The main of every benchmark: Qt's GUI application first, so that faces can be painted and
// fonts measured. Benchmarks of real GL draw on the X display (run them under scripts/xvfb.sh);
// the others paint on Qt's offscreen platform and need no display.

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
#ifdef TUMBRA_BENCH_ON_DISPLAY
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        std::fprintf(stderr, "%s needs an X display: run it under scripts/xvfb.sh\n", argv[0]);
        return 1;
    }
#else
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
#endif
    QGuiApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    if (::benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
