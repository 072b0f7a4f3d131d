// One drum face painted with the Qt raster into the drum's buffer: two fills, the caption and
// the digits, and the copy into the texture's row order.

#include <memory>

#include <benchmark/benchmark.h>

#include "clock/Drumlet.h"
#include "fakes/Fakes.h"
#include "platform/qt/FaceRaster.h"

namespace {

void PaintFace(benchmark::State& state, bool twoDigits, int value, const char* caption) {
    TRecordingGL gl;
    TQtFaceRaster raster;
    TFont font;
    font.Color = clWhite;
    TDrumlet drum(0.0, twoDigits, gl, raster);
    drum.SetBackColor(0x0F0F0F);
    drum.SetFrameColor(0x1E1E1E);
    drum.SetFont(&font);
    drum.SetCaption(caption);
    for (int k = 0; k < 11; ++k) {
        drum.ShowValue(value);
    }
    // Setting a colour repaints the whole face, which is all this measures.
    for (auto _ : state) {
        drum.SetBackColor(0x0F0F0F);
        benchmark::DoNotOptimize(drum.Pixels()[0]);
    }
}

BENCHMARK_CAPTURE(PaintFace, hour_12_pm, false, 12, "PM")
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(PaintFace, minute_00, true, 0, "")
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

}  // namespace
