// The screen box worked out for a drum holds every pixel that GL draws of its quad. One drum at
// a time is drawn on the black background (the engine's own frame, camera and projection, the
// other drums' quads left out), at every angle of a turn, in both layouts and on windows of
// several shapes; each frame is read back before it is swapped and every lit pixel must lie in
// the box, which may be larger than the lit pixels by the margin and the rounding only.

#include <QTest>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "WatchedPanel.h"
#include "clock/Face.h"
#include "clock/FrameBox.h"
#include "clock/Tumbra.h"
#include "fakes/Fakes.h"
#include "platform/gl/RealGL.h"
#include "platform/qt/FaceRaster.h"
#include "platform/qt/GLWindowPanel.h"

namespace {

// Real GL with the quads of every drum but the one at the given position left out.
class TOneDrumGL final : public IGL {
  public:
    double Position = 0;

    void Clear(std::uint32_t mask) override { FGL.Clear(mask); }
    void ClearColor(float r, float g, float b, float a) override { FGL.ClearColor(r, g, b, a); }
    void Viewport(int x, int y, int w, int h) override { FGL.Viewport(x, y, w, h); }
    void Scissor(int x, int y, int w, int h) override { FGL.Scissor(x, y, w, h); }
    void MatrixMode(std::uint32_t mode) override { FGL.MatrixMode(mode); }
    void LoadIdentity() override { FGL.LoadIdentity(); }
    void Frustum(double l, double r, double b, double t, double n, double f) override {
        FGL.Frustum(l, r, b, t, n, f);
    }
    void LookAt(double ex, double ey, double ez, double cx, double cy, double cz, double ux,
                double uy, double uz) override {
        FGL.LookAt(ex, ey, ez, cx, cy, cz, ux, uy, uz);
    }
    void Enable(std::uint32_t cap) override { FGL.Enable(cap); }
    void Disable(std::uint32_t cap) override { FGL.Disable(cap); }
    std::uint32_t GenTexture() override { return FGL.GenTexture(); }
    void DeleteTexture(std::uint32_t name) override { FGL.DeleteTexture(name); }
    void BindTexture(std::uint32_t target, std::uint32_t name) override {
        FGL.BindTexture(target, name);
    }
    void TexImage2D(std::uint32_t target, int level, int internalFormat, int width, int height,
                    int border, std::uint32_t format, std::uint32_t type,
                    const void* pixels) override {
        FGL.TexImage2D(target, level, internalFormat, width, height, border, format, type, pixels);
    }
    void TexParameteri(std::uint32_t target, std::uint32_t name, int value) override {
        FGL.TexParameteri(target, name, value);
    }
    void TexEnvf(std::uint32_t target, std::uint32_t name, float value) override {
        FGL.TexEnvf(target, name, value);
    }
    void PushMatrix() override { FGL.PushMatrix(); }
    void PopMatrix() override { FGL.PopMatrix(); }
    void Translated(double x, double y, double z) override {
        FOther = y != Position;
        FGL.Translated(x, y, z);
    }
    void Color3d(double r, double g, double b) override { FGL.Color3d(r, g, b); }
    void Begin(std::uint32_t mode) override {
        if (!FOther) {
            FGL.Begin(mode);
        }
    }
    void End() override {
        if (!FOther) {
            FGL.End();
        }
    }
    void Normal3d(double x, double y, double z) override {
        if (!FOther) {
            FGL.Normal3d(x, y, z);
        }
    }
    void TexCoord2d(double s, double t) override {
        if (!FOther) {
            FGL.TexCoord2d(s, t);
        }
    }
    void Vertex3d(double x, double y, double z) override {
        if (!FOther) {
            FGL.Vertex3d(x, y, z);
        }
    }

  private:
    TRealGL FGL;
    bool FOther = false;
};

// The window panel; each frame's lit pixels are measured before the swap.
class TMeasuringPanel final : public TWatchedPanel {
  public:
    using TWatchedPanel::TWatchedPanel;
    // Lit pixels outside the box, and the box around all lit pixels.
    TBox Expected;
    int Outside = 0;
    int Lit = 0;
    int Left = 0, Right = 0, Bottom = 0, Top = 0;

    void SwapBuffers() override {
        const int w = FPanel.ClientWidth(), h = FPanel.ClientHeight();
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        Outside = Lit = 0;
        Left = Bottom = 1 << 30;
        Right = Top = -1;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
                if (p[0] == 0 && p[1] == 0 && p[2] == 0) {
                    continue;
                }
                ++Lit;
                Left = std::min(Left, x);
                Right = std::max(Right, x);
                Bottom = std::min(Bottom, y);
                Top = std::max(Top, y);
                const bool inside = x >= Expected.X && x < Expected.X + Expected.Width &&
                                    y >= Expected.Y && y < Expected.Y + Expected.Height;
                Outside += inside ? 0 : 1;
            }
        }
        FPanel.SwapBuffers();
    }
};

class DrumBoxOnScreen : public ::testing::TestWithParam<QSize> {};

TEST_P(DrumBoxOnScreen, HoldsEveryPixelOfTheQuadAtEveryAngleOfATurn) {
    TGLWindowPanel window;
    window.setFlags(Qt::Window | Qt::FramelessWindowHint);
    window.setGeometry(30, 30, GetParam().width(), GetParam().height());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    TMeasuringPanel panel(window);
    TOneDrumGL gl;
    TQtFaceRaster raster;
    TFakePlatform fakes;
    fakes.Platform.GL = &gl;
    fakes.Platform.Raster = &raster;
    fakes.Platform.DrawEveryTick = true;
    auto engine = std::make_unique<TTumbra>(&panel, fakes.Platform);
    // Bright faces, so that every pixel of a quad differs from the black background.
    engine->SetFrameColor(0x00C0C0C0);
    engine->SetBackColor(0x00808080);
    const int w = panel.ClientWidth(), h = panel.ClientHeight();

    int frames = 0;
    for (const bool seconds : {true, false}) {
        engine->SetShowSeconds(seconds);
        for (int drum = 0; drum < engine->DrumCount(); ++drum) {
            const double position = engine->Drum(drum).Position();
            gl.Position = position;
            // Settled on one time, then every drum turns to the next.
            fakes.Clock.Set(10, 37, 20);
            for (int i = 0; i < Turn::kFrames + 2; ++i) {
                engine->Render();
            }
            fakes.Clock.Set(11, 38, 21);
            for (int step = 0; step <= Turn::kFrames; ++step) {
                SCOPED_TRACE(testing::Message()
                             << w << " x " << h << ", drum at " << position << ", frame " << step);
                const double angle = (step % Turn::kFrames) * 2.0 * std::numbers::pi / 10.0;
                ASSERT_NEAR(engine->Drum(drum).NextAngle(engine->Drum(drum).Value() + 1), angle,
                            1e-12);
                panel.Expected = DrumBox(w, h, position, angle);
                engine->Render();
                ++frames;
                ASSERT_GT(panel.Lit, 0);
                EXPECT_EQ(panel.Outside, 0);
                // No more than the margin and the rounding around the lit pixels, unless the
                // window's edge cuts both.
                const TBox& b = panel.Expected;
                EXPECT_LE(panel.Left - b.X, 3);
                EXPECT_LE(b.X + b.Width - 1 - panel.Right, 3);
                EXPECT_LE(panel.Bottom - b.Y, 3);
                EXPECT_LE(b.Y + b.Height - 1 - panel.Top, 3);
            }
        }
    }
    EXPECT_EQ(frames, 5 * (Turn::kFrames + 1));
    engine.reset();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Shapes, DrumBoxOnScreen,
                         ::testing::Values(QSize(480, 270), QSize(337, 201), QSize(200, 320),
                                           QSize(301, 301)),
                         [](const ::testing::TestParamInfo<QSize>& shape) {
                             return std::to_string(shape.param.width()) + "x" +
                                    std::to_string(shape.param.height());
                         });

}  // namespace
