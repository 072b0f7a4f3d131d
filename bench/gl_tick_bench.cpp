// Ticks and drum draws with real GL: a native GL window over the whole screen (run under
// scripts/xvfb.sh, 1920 x 1080 with Mesa's software GL), TRealGL and the Qt face raster, as the
// saver runs them. CPU figures are the whole process's, so they include the GL driver's own
// rasterizer threads.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>

#include <GL/gl.h>

#include <benchmark/benchmark.h>

#include <memory>

#include "clock/Tumbra.h"
#include "fakes/Fakes.h"
#include "platform/gl/RealGL.h"
#include "platform/qt/FaceRaster.h"
#include "platform/qt/GLWindowPanel.h"

namespace {

// An engine with three drums on a shown full-screen GL window, its first tick (the set-up)
// done and its drums standing at 10:37:20.
struct TGLRig {
    TFakeClock Clock;
    TRealGL GL;
    TQtFaceRaster Raster;
    TFakeApplication App;
    TFakeKeyStore Keys;
    TFakeFileSystem Files;
    TGLWindowPanel Panel;
    TPlatform Platform;
    std::unique_ptr<TTumbra> Engine;

    bool Start(benchmark::State& state, bool everyTick = false) {
        Panel.setFlags(Qt::Window | Qt::FramelessWindowHint);
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            Panel.setGeometry(screen->geometry());
        }
        Panel.show();
        QElapsedTimer waited;
        waited.start();
        while (!Panel.isExposed() && waited.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        if (!Panel.isExposed()) {
            state.SkipWithError("the GL window was never exposed");
            return false;
        }
        Platform = {&Clock, &GL, &Raster, &App, &Keys, &Files};
        Platform.DrawEveryTick = everyTick;
        Clock.Set(10, 37, 20);
        Engine = std::make_unique<TTumbra>(&Panel, Platform);
        Engine->SetShowSeconds(true);
        Engine->Render();
        if (!Engine->GLReady()) {
            state.SkipWithError("no GL surface");
            return false;
        }
        for (int k = 0; k < 12; ++k) {
            Engine->Render();
        }
        glFinish();
        state.counters["width"] = Panel.ClientWidth();
        state.counters["height"] = Panel.ClientHeight();
        return true;
    }
};

// A tick in which no drum turns, drawn all the same (as the comparison tests draw every tick):
// two clears, the camera, three quads with the textures kept from their last faces, the swap.
void EngineTickGL_Still(benchmark::State& state) {
    TGLRig rig;
    if (!rig.Start(state, true)) {
        return;
    }
    for (auto _ : state) {
        rig.Engine->Render();
    }
    glFinish();
}

// The same tick as the clock runs it: the frame would be the one on screen, so nothing is drawn.
void EngineTickGL_StillSkipped(benchmark::State& state) {
    TGLRig rig;
    if (!rig.Start(state)) {
        return;
    }
    for (auto _ : state) {
        rig.Engine->Render();
    }
    glFinish();
}

// Every tick brings a new second: the seconds drum never stops turning, draws at a new angle
// each tick and repaints its face every eleventh.
void EngineTickGL_Turning(benchmark::State& state) {
    TGLRig rig;
    if (!rig.Start(state)) {
        return;
    }
    int second = 0;
    for (auto _ : state) {
        rig.Clock.Set(10, 37, second);
        second = (second + 1) % 60;
        rig.Engine->Render();
    }
    glFinish();
}

// The floor of a tick: the two clears and the swap alone.
void ClearAndSwapGL(benchmark::State& state) {
    TGLRig rig;
    if (!rig.Start(state)) {
        return;
    }
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        glClear(GL_DEPTH_BUFFER_BIT);
        rig.Panel.SwapBuffers();
    }
    glFinish();
}

// One drum's frame with its face unchanged: the kept texture bound, its quad drawn (finished, so
// the rasterizing is counted). The depth buffer is cleared, untimed, before each draw, or the depth
// test would throw away every quad after the first.
void DrumDrawGL(benchmark::State& state) {
    TGLRig rig;
    if (!rig.Start(state)) {
        return;
    }
    TFont font;
    font.Color = clWhite;
    TDrumlet drum(0.0, true, rig.GL, rig.Raster);
    drum.SetBackColor(0x0F0F0F);
    drum.SetFrameColor(0x1E1E1E);
    drum.SetFont(&font);
    for (auto _ : state) {
        state.PauseTiming();
        glClear(GL_DEPTH_BUFFER_BIT);
        glFinish();
        state.ResumeTiming();
        drum.ShowValue(0);
        glFinish();
    }
}

// Only the texture part of a drum's frame: delete, generate, bind and upload one face.
void TextureUploadGL(benchmark::State& state) {
    TGLRig rig;
    if (!rig.Start(state)) {
        return;
    }
    const std::unique_ptr<std::uint8_t[]> pixels(new std::uint8_t[512 * 512 * 3]());
    std::uint32_t texture = 0;
    for (auto _ : state) {
        if (texture != 0) {
            rig.GL.DeleteTexture(texture);
        }
        texture = rig.GL.GenTexture();
        rig.GL.BindTexture(GL_TEXTURE_2D, texture);
        rig.GL.TexImage2D(GL_TEXTURE_2D, 0, 3, 512, 512, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.get());
        glFinish();
    }
}

BENCHMARK(EngineTickGL_Still)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(EngineTickGL_StillSkipped)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(EngineTickGL_Turning)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(ClearAndSwapGL)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(DrumDrawGL)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(TextureUploadGL)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
