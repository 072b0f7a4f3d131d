#pragma once

// An engine on fakes, with helpers to drive it tick by tick and to read back what it drew.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "clock/Tumbra.h"
#include "fakes/Fakes.h"

// The angle of a recorded quad in degrees, from its normal (cos a, 0, sin a), in [0, 360).
inline double QuadAngle(const TRecordingGL::TQuad& quad) {
    const auto& v = quad.Vertices.at(0);
    double degrees = std::atan2(v.Nz, v.Nx) * 180.0 / std::numbers::pi;
    if (degrees < -1e-9) {
        degrees += 360.0;
    }
    return std::fabs(degrees) < 1e-9 ? 0.0 : degrees;
}

// True when two angles in degrees name the same direction (0 and 360 are the same).
inline bool SameAngle(double a, double b) {
    return std::fabs(std::remainder(a - b, 360.0)) < 1e-9;
}

class EngineTest : public ::testing::Test {
  protected:
    TFakePlatform Fakes;
    TFakePanel Panel;
    std::unique_ptr<TTumbra> Engine;

    void SetUp() override { Panel.Log = &Fakes.Log; }

    TTumbra& Make() {
        Engine = std::make_unique<TTumbra>(&Panel, Fakes.Platform);
        return *Engine;
    }

    void SetTime(int h, int m, int s) { Fakes.Clock.Set(h, m, s); }

    void Tick(int count = 1) {
        for (int i = 0; i < count; ++i) {
            Engine->Render();
        }
    }

    // As a new process would: makes the engine, runs its first tick and lets every drum finish
    // turning to the time now on the clock, with the given forms.
    void StartSettled(bool showSeconds, bool h24) {
        Engine.reset();
        Fakes.Platform.GLInitDone = false;
        Make();
        if (showSeconds) {
            Engine->SetShowSeconds(true);
        }
        Engine->Set24Hour(h24);
        Tick();
        Tick(12);
    }

    // The face a quad showed: the paint whose number the upload carried.
    const TRecordingRaster::TPaint& FaceOf(const TRecordingGL::TQuad& quad) const {
        return Fakes.Raster.Paints.at(quad.Face - 1);
    }

    // The quads drawn for one drum, in the order drawn.
    std::vector<TRecordingGL::TQuad> QuadsOf(int drum) const {
        std::vector<TRecordingGL::TQuad> quads;
        const double position = Engine->Drum(drum).Position();
        for (const auto& q : Fakes.GL.Quads) {
            if (q.TranslateY == position) {
                quads.push_back(q);
            }
        }
        return quads;
    }

    // The last quad drawn for a drum.
    TRecordingGL::TQuad LastQuadOf(int drum) const {
        const auto quads = QuadsOf(drum);
        EXPECT_FALSE(quads.empty());
        return quads.empty() ? TRecordingGL::TQuad{} : quads.back();
    }

    std::vector<std::string> LogSince(std::size_t start) const {
        return {Fakes.Log.begin() + static_cast<std::ptrdiff_t>(start), Fakes.Log.end()};
    }
};
