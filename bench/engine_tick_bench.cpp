// One tick of the engine with three drums, on a GL that does nothing, so that the figure is the
// engine's and the drums' own work: the time mapping, the turns, three texture calls and quads,
// and, when a turn ends, the face painted with the Qt raster.

#include <cstdint>
#include <memory>

#include <benchmark/benchmark.h>

#include "clock/Tumbra.h"
#include "fakes/Fakes.h"
#include "platform/qt/FaceRaster.h"

namespace {

class TNullGL final : public IGL {
  public:
    void Clear(std::uint32_t) override {}
    void ClearColor(float, float, float, float) override {}
    void Viewport(int, int, int, int) override {}
    void Scissor(int, int, int, int) override {}
    void MatrixMode(std::uint32_t) override {}
    void LoadIdentity() override {}
    void Frustum(double, double, double, double, double, double) override {}
    void LookAt(double, double, double, double, double, double, double, double, double) override {}
    void Enable(std::uint32_t) override {}
    void Disable(std::uint32_t) override {}
    std::uint32_t GenTexture() override { return ++FNext; }
    void DeleteTexture(std::uint32_t) override {}
    void BindTexture(std::uint32_t, std::uint32_t) override {}
    void TexImage2D(std::uint32_t, int, int, int, int, int, std::uint32_t, std::uint32_t,
                    const void* pixels) override {
        benchmark::DoNotOptimize(pixels);
    }
    void TexParameteri(std::uint32_t, std::uint32_t, int) override {}
    void TexEnvf(std::uint32_t, std::uint32_t, float) override {}
    void PushMatrix() override {}
    void PopMatrix() override {}
    void Translated(double, double, double) override {}
    void Color3d(double, double, double) override {}
    void Begin(std::uint32_t) override {}
    void End() override {}
    void Normal3d(double, double, double) override {}
    void TexCoord2d(double, double) override {}
    void Vertex3d(double x, double y, double z) override { benchmark::DoNotOptimize(x + y + z); }

  private:
    std::uint32_t FNext = 0;
};

struct TRig {
    TFakeClock Clock;
    TNullGL GL;
    TQtFaceRaster Raster;
    TFakeApplication App;
    TFakeKeyStore Keys;
    TFakeFileSystem Files;
    TFakePanel Panel;
    TPlatform Platform;
    std::unique_ptr<TTumbra> Engine;

    explicit TRig(bool everyTick = false) {
        Platform = {&Clock, &GL, &Raster, &App, &Keys, &Files};
        Platform.DrawEveryTick = everyTick;
        Clock.Set(10, 37, 20);
        Engine = std::make_unique<TTumbra>(&Panel, Platform);
        Engine->SetShowSeconds(true);
        Engine->Render();  // the first tick sets up the surface
        for (int k = 0; k < 12; ++k) {
            Engine->Render();  // every drum turns to the time and stands still
        }
    }
};

// A tick in which no drum turns, drawn all the same (as the comparison tests draw every tick):
// what a still tick cost before such ticks were left out.
void EngineTickStill(benchmark::State& state) {
    TRig rig(true);
    for (auto _ : state) {
        rig.Engine->Render();
    }
}

// The same tick as the clock runs it: the time read and mapped, nothing drawn.
void EngineTickStillSkipped(benchmark::State& state) {
    TRig rig;
    for (auto _ : state) {
        rig.Engine->Render();
    }
}

// Every tick brings a new second, so the seconds drum never stops turning and repaints its face
// every eleventh tick: the busiest a clock gets.
void EngineTickTurning(benchmark::State& state) {
    TRig rig;
    int second = 0;
    for (auto _ : state) {
        rig.Clock.Set(10, 37, second);
        second = (second + 1) % 60;
        rig.Engine->Render();
    }
}

// A still tick with care for the screen on: the place on the circle looked up as well, nothing
// drawn (the scene stands at the same place within the second).
void EngineTickStillScreenCare(benchmark::State& state) {
    TRig rig;
    rig.Engine->SetScreenCare(true);
    rig.Engine->Render();  // the scene moves to its place once
    for (auto _ : state) {
        rig.Engine->Render();
    }
}

// Care for the screen's path for a 4K monitor, made when the engine first moves the scene and
// after each resize that changes the circle's radius.
void ScreenCarePathFor4K(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(ScreenCarePath(ScreenCareRadius(3840, 2160)));
    }
}

BENCHMARK(EngineTickStill)->Unit(benchmark::kMicrosecond);
BENCHMARK(EngineTickStillScreenCare)->Unit(benchmark::kMicrosecond);
BENCHMARK(ScreenCarePathFor4K)->Unit(benchmark::kMicrosecond);
BENCHMARK(EngineTickStillSkipped)->Unit(benchmark::kMicrosecond);
BENCHMARK(EngineTickTurning)->Unit(benchmark::kMicrosecond);

}  // namespace
