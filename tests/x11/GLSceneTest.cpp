// The real scene on a native GL window under X: every frame is read back from the back buffer
// just before it is swapped, and the drums are looked for where the camera and the frustum put
// them.

#include <QOpenGLContext>
#include <QTest>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "WatchedPanel.h"
#include "clock/Tumbra.h"
#include "fakes/Fakes.h"
#include "platform/gl/RealGL.h"
#include "platform/qt/FaceRaster.h"
#include "platform/qt/GLWindowPanel.h"

namespace {

struct TRgb {
    int R, G, B;
};

// One frame as GL holds it: rows bottom first.
struct TFrame {
    int Width = 0, Height = 0;
    std::vector<std::uint8_t> Rgba;

    TRgb At(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * Width + x) * 4;
        return {Rgba[i], Rgba[i + 1], Rgba[i + 2]};
    }
    bool operator==(const TFrame&) const = default;
};

// The window panel with every frame captured before it is swapped.
class TCapturingPanel final : public TWatchedPanel {
  public:
    using TWatchedPanel::TWatchedPanel;
    std::vector<TFrame> Frames;

    void SwapBuffers() override {
        TFrame frame;
        // The whole window, measured here rather than taken from the panel under test.
        frame.Width = static_cast<int>(std::lround(FPanel.width() * FPanel.devicePixelRatio()));
        frame.Height = static_cast<int>(std::lround(FPanel.height() * FPanel.devicePixelRatio()));
        frame.Rgba.resize(static_cast<std::size_t>(frame.Width) * frame.Height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, frame.Width, frame.Height, GL_RGBA, GL_UNSIGNED_BYTE, frame.Rgba.data());
        Frames.push_back(std::move(frame));
        FPanel.SwapBuffers();
    }
};

// A rectangle in window pixels, GL's way up.
struct TBox {
    double Left, Right, Bottom, Top;
    double X(double u) const { return Left + u * (Right - Left); }
    double Y(double v) const { return Bottom + v * (Top - Bottom); }
};

// Where an upright drum's quad (4 x 6 units, centred at the given horizontal position, 10.5
// units in front of the eye) lands: the shorter side of the view spans 10.5 units there.
TBox QuadOnScreen(double position, int width, int height) {
    const double k = std::min(width, height) / 10.5;
    return {width / 2.0 + (position - 2.0) * k, width / 2.0 + (position + 2.0) * k,
            height / 2.0 - 3.0 * k, height / 2.0 + 3.0 * k};
}

bool Near(TRgb a, TRgb b) {
    return std::abs(a.R - b.R) <= 8 && std::abs(a.G - b.G) <= 8 && std::abs(a.B - b.B) <= 8;
}

bool Bright(TRgb c) {
    return c.R > 200 && c.G > 200 && c.B > 200;
}

int BrightIn(const TFrame& f, const TBox& quad, double u0, double u1, double v0, double v1) {
    int count = 0;
    for (int y = static_cast<int>(quad.Y(v0)); y < static_cast<int>(quad.Y(v1)); ++y) {
        for (int x = static_cast<int>(quad.X(u0)); x < static_cast<int>(quad.X(u1)); ++x) {
            count += Bright(f.At(x, y)) ? 1 : 0;
        }
    }
    return count;
}

// Pixels that differ inside a box.
int Differences(const TFrame& a, const TFrame& b, const TBox& box) {
    int count = 0;
    for (int y = static_cast<int>(box.Bottom); y < static_cast<int>(box.Top); ++y) {
        for (int x = static_cast<int>(box.Left); x < static_cast<int>(box.Right); ++x) {
            const TRgb p = a.At(x, y), q = b.At(x, y);
            count += (p.R != q.R || p.G != q.G || p.B != q.B) ? 1 : 0;
        }
    }
    return count;
}

constexpr TColor kFrame = 0x0000FF;  // red
constexpr TColor kBack = 0x7F0000;   // dark blue
constexpr TRgb kFrameRgb = {255, 0, 0};
constexpr TRgb kBackRgb = {0, 0, 127};
constexpr TRgb kBlack = {0, 0, 0};

// An engine on a shown GL window of the given size in logical pixels.
class GLScene : public ::testing::Test {
  protected:
    void Open(int width, int height) {
        FWindow = std::make_unique<TGLWindowPanel>();
        FWindow->setFlags(Qt::Window | Qt::FramelessWindowHint);
        FWindow->setGeometry(20, 20, width, height);
        FWindow->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FWindow.get()));
        FCapture = std::make_unique<TCapturingPanel>(*FWindow);
        FPlatform.Platform.GL = &FGL;
        FPlatform.Platform.Raster = &FRaster;
        FClock = std::make_unique<TTumbra>(FCapture.get(), FPlatform.Platform);
        FClock->SetFrameColor(kFrame);
        FClock->SetBackColor(kBack);
    }
    void TearDown() override {
        FClock.reset();
        FCapture.reset();
        FWindow.reset();
    }
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            FClock->Render();
        }
    }
    const TFrame& Last() const { return FCapture->Frames.back(); }

    TFakePlatform FPlatform;
    TRealGL FGL;
    TQtFaceRaster FRaster;
    std::unique_ptr<TGLWindowPanel> FWindow;
    std::unique_ptr<TCapturingPanel> FCapture;
    std::unique_ptr<TTumbra> FClock;
};

TEST_F(GLScene, TheFormatIsTheOneAskedForAndTheSizeIsInDevicePixels) {
    Open(480, 300);
    Tick();
    ASSERT_TRUE(FClock->GLReady());
    EXPECT_TRUE(FPlatform.App.Boxes.empty());
    TPixelFormat format;
    ASSERT_TRUE(FWindow->DescribePixelFormat(format));
    EXPECT_GE(format.RedBits, 8);
    EXPECT_GE(format.GreenBits, 8);
    EXPECT_GE(format.BlueBits, 8);
    EXPECT_GE(format.DepthBits, 16);
    EXPECT_TRUE(format.DoubleBuffer);
    EXPECT_NE(FWindow->Context()->format().profile(), QSurfaceFormat::CoreProfile);

    const double ratio = FWindow->devicePixelRatio();
    const char* scale = std::getenv("QT_SCALE_FACTOR");
    if (scale != nullptr) {
        EXPECT_DOUBLE_EQ(ratio, std::atof(scale));
    }
    EXPECT_EQ(FWindow->ClientWidth(), static_cast<int>(480 * ratio));
    EXPECT_EQ(FWindow->ClientHeight(), static_cast<int>(300 * ratio));
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], FWindow->ClientWidth());
    EXPECT_EQ(viewport[3], FWindow->ClientHeight());
}

struct TShape {
    const char* Name;
    int Width, Height;
};
constexpr TShape kShapes[] = {{"landscape", 480, 300}, {"portrait", 300, 480}};

TEST_F(GLScene, FirstFrameIsBlackAndTheSecondShowsBothDrumsWhereTheProjectionPutsThem) {
    for (const TShape& shape : kShapes) {
        SCOPED_TRACE(shape.Name);
        TearDown();
        FPlatform.Platform.GLInitDone = false;
        FCapture.reset();
        Open(shape.Width, shape.Height);
        FPlatform.Clock.Set(10, 37, 20);
        Tick(2);
        ASSERT_EQ(FCapture->Frames.size(), 2u);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

        const TFrame& first = FCapture->Frames[0];
        int lit = 0;
        for (int y = 0; y < first.Height; ++y) {
            for (int x = 0; x < first.Width; ++x) {
                const TRgb c = first.At(x, y);
                lit += (c.R | c.G | c.B) != 0 ? 1 : 0;
            }
        }
        EXPECT_EQ(lit, 0);

        const TFrame& f = FCapture->Frames[1];
        const int w = f.Width, h = f.Height;
        ASSERT_EQ(w, FWindow->ClientWidth());
        const double k = std::min(w, h) / 10.5;
        for (double position : {-2.25, 2.25}) {
            SCOPED_TRACE(position);
            const TBox q = QuadOnScreen(position, w, h);
            // The outer frame is 45 of 512 texels wide at the sides and 30 at top and bottom.
            const double side = 45.0 / 512 / 2, end = 30.0 / 512 / 2;
            for (double v : {0.2, 0.5, 0.8}) {
                EXPECT_TRUE(Near(f.At(q.X(side), q.Y(v)), kFrameRgb));
                EXPECT_TRUE(Near(f.At(q.X(1 - side), q.Y(v)), kFrameRgb));
                EXPECT_TRUE(Near(f.At(q.Left - 0.15 * k, q.Y(v)), kBlack));
                EXPECT_TRUE(Near(f.At(q.Right + 0.15 * k, q.Y(v)), kBlack));
            }
            for (double u : {0.2, 0.5, 0.8}) {
                EXPECT_TRUE(Near(f.At(q.X(u), q.Y(end)), kFrameRgb));
                EXPECT_TRUE(Near(f.At(q.X(u), q.Y(1 - end)), kFrameRgb));
                EXPECT_TRUE(Near(f.At(q.X(u), q.Bottom - 0.15 * k), kBlack));
                EXPECT_TRUE(Near(f.At(q.X(u), q.Top + 0.15 * k), kBlack));
            }
            // The inner panel, between the frame and the digit.
            EXPECT_TRUE(Near(f.At(q.X(0.12), q.Y(0.9)), kBackRgb));
        }
        // Nothing between the drums, nothing in the corners.
        EXPECT_TRUE(Near(f.At(w / 2, h / 2), kBlack));
        EXPECT_TRUE(Near(f.At(2, 2), kBlack));
        EXPECT_TRUE(Near(f.At(w - 3, h - 3), kBlack));

        // The hour face's caption stands at its bottom right: the texture is neither upside
        // down nor mirrored.
        const TBox hours = QuadOnScreen(-2.25, w, h);
        EXPECT_GT(BrightIn(f, hours, 0.6, 0.9, 0.06, 0.16), 20);
        EXPECT_EQ(BrightIn(f, hours, 0.6, 0.9, 0.84, 0.94), 0);
        EXPECT_EQ(BrightIn(f, hours, 0.1, 0.4, 0.06, 0.16), 0);
    }
}

TEST_F(GLScene, ATurnMovesTheFaceAndTheTwelfthFrameShowsTheNewValueUpright) {
    Open(480, 300);
    FClock->Set24Hour(true);
    FPlatform.Clock.Set(0, 0, 0);
    Tick(3);
    const TFrame before = Last();
    const int w = before.Width, h = before.Height;
    const TBox minutes = QuadOnScreen(2.25, w, h);
    // The whole column the turning quad sweeps through.
    const double k = std::min(w, h) / 10.5;
    const TBox sweep = {minutes.Left, minutes.Right, std::max(0.0, h / 2.0 - 5.0 * k),
                        std::min(static_cast<double>(h), h / 2.0 + 5.0 * k)};
    const TBox hours = QuadOnScreen(-2.25, w, h);

    FPlatform.Clock.Set(0, 1, 0);
    const std::size_t changed = FCapture->Frames.size();
    Tick(13);
    // Eleven frames of the turn and one with the new face; the thirteenth tick stands still and
    // draws nothing, so the twelfth frame stays on the screen.
    ASSERT_EQ(FCapture->Frames.size(), changed + 12);
    const auto after = [&](int n) -> const TFrame& { return FCapture->Frames[changed + n - 1]; };

    const int area =
        static_cast<int>((minutes.Right - minutes.Left) * (minutes.Top - minutes.Bottom));
    for (int n = 2; n <= 10; ++n) {
        SCOPED_TRACE(n);
        EXPECT_GT(Differences(after(n), before, sweep), area / 20);
        EXPECT_EQ(Differences(after(n), before, hours), 0);
    }
    // The twelfth frame: upright again, frame where it was, another number inside.
    const TFrame& twelfth = after(12);
    EXPECT_TRUE(Near(twelfth.At(minutes.X(0.04), minutes.Y(0.5)), kFrameRgb));
    EXPECT_TRUE(Near(twelfth.At(minutes.X(0.5), minutes.Y(0.97)), kFrameRgb));
    EXPECT_TRUE(Near(twelfth.At(minutes.X(0.5), minutes.Top + 0.15 * k), kBlack));
    EXPECT_GT(Differences(twelfth, before, minutes), area / 100);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLScene, AResizeBetweenFramesReprojects) {
    Open(480, 300);
    FPlatform.Clock.Set(10, 37, 0);
    Tick(2);
    FWindow->resize(300, 480);
    QTRY_COMPARE(FWindow->ClientHeight(), static_cast<int>(480 * FWindow->devicePixelRatio()));
    FClock->Resize();
    Tick();
    const TFrame& f = Last();
    const TBox q = QuadOnScreen(2.25, f.Width, f.Height);
    EXPECT_TRUE(Near(f.At(q.X(0.04), q.Y(0.5)), kFrameRgb));
    EXPECT_TRUE(Near(f.At(q.X(0.5), q.Y(0.97)), kFrameRgb));
}

}  // namespace
