// Frames in which only some drums change redraw and show only the box those drums cover: the
// box each drum's quad lands in, and which ticks draw nothing, a box or the whole frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "clock/Face.h"
#include "clock/FrameBox.h"
#include "clock/Projection.h"

namespace {

std::string Text(const TBox& box) {
    std::ostringstream s;
    s << box.X << " " << box.Y << " " << box.Width << " " << box.Height;
    return s.str();
}

double StepAngle(int step) {
    return step * 2.0 * std::numbers::pi * Turn::kStepFraction;
}

// The projection as OpenGL defines it, matrix by matrix (column-major, as GL keeps them):
// glFrustum, gluLookAt from the eye at (10.5, 0, 0) toward the origin with z up, the drum's
// translation; then gluProject's viewport mapping.
using TMatrix = std::array<double, 16>;

TMatrix Multiply(const TMatrix& a, const TMatrix& b) {
    TMatrix m{};
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            for (int k = 0; k < 4; ++k) {
                m[c * 4 + r] += a[k * 4 + r] * b[c * 4 + k];
            }
        }
    }
    return m;
}

TMatrix Frustum(double l, double r, double b, double t, double n, double f) {
    return {2 * n / (r - l),
            0,
            0,
            0,
            0,
            2 * n / (t - b),
            0,
            0,
            (r + l) / (r - l),
            (t + b) / (t - b),
            -(f + n) / (f - n),
            -1,
            0,
            0,
            -2 * f * n / (f - n),
            0};
}

TMatrix LookAt(const std::array<double, 3>& eye, const std::array<double, 3>& centre,
               const std::array<double, 3>& up) {
    const auto normal = [](std::array<double, 3> v) {
        const double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        return std::array<double, 3>{v[0] / n, v[1] / n, v[2] / n};
    };
    const auto cross = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
        return std::array<double, 3>{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                                     a[0] * b[1] - a[1] * b[0]};
    };
    const auto f = normal({centre[0] - eye[0], centre[1] - eye[1], centre[2] - eye[2]});
    const auto s = normal(cross(f, up));
    const auto u = cross(s, f);
    const TMatrix rotate = {s[0], u[0], -f[0], 0, s[1], u[1], -f[1], 0,
                            s[2], u[2], -f[2], 0, 0,    0,    0,     1};
    const TMatrix move = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -eye[0], -eye[1], -eye[2], 1};
    return Multiply(rotate, move);
}

// Where a point of a drum's quad lands in window coordinates.
std::array<double, 2> Project(int width, int height, double position, double x, double y,
                              double z) {
    TFrustum f{};
    EXPECT_TRUE(FrustumFor(width, height, f));
    const TMatrix translate = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, position, 0, 1};
    const TMatrix m = Multiply(Frustum(f.Left, f.Right, f.Bottom, f.Top, 1, 1000),
                               Multiply(LookAt({10.5, 0, 0}, {0, 0, 0}, {0, 0, 1}), translate));
    const double p[4] = {x, y, z, 1};
    double clip[4] = {0, 0, 0, 0};
    for (int r = 0; r < 4; ++r) {
        for (int k = 0; k < 4; ++k) {
            clip[r] += m[k * 4 + r] * p[k];
        }
    }
    return {(clip[0] / clip[3] + 1) / 2 * width, (clip[1] / clip[3] + 1) / 2 * height};
}

TEST(DrumBox, TheScreenBoxOfEveryDrumAtEveryAngleOfATurn) {
    // Read off the projection by hand for a full-HD screen: at rest a drum is 4 x 6 scene units
    // 10.5 units from the eye, about 411 x 617 pixels; edge-on turns (72 and 108 degrees) reach
    // furthest to the sides and are thinnest.
    const struct {
        double Position;
        int Step;
        const char* Box;
    } kFullHD[] = {
        {4.5, 0, "1216 230 414 620"}, {4.5, 1, "1179 325 586 517"}, {4.5, 2, "1161 464 719 208"},
        {4.5, 3, "1161 408 719 208"}, {4.5, 5, "1216 230 414 620"}, {4.5, 10, "1216 230 414 620"},
        {0.0, 0, "753 230 414 620"},  {0.0, 2, "676 464 568 208"},  {-4.5, 0, "290 230 414 620"},
        {-4.5, 2, "40 464 719 208"},  {2.25, 0, "984 230 415 620"},
    };
    for (const auto& c : kFullHD) {
        SCOPED_TRACE(testing::Message() << "position " << c.Position << ", step " << c.Step);
        EXPECT_EQ(Text(DrumBox(1920, 1080, c.Position, StepAngle(c.Step))), c.Box);
    }

    // Every drum of both layouts at every angle on screens of several shapes: the box is the
    // pixels under the projected corners and one more on every side, clipped to the viewport,
    // and every point of the quad falls inside it.
    const struct {
        int Width, Height;
    } kSizes[] = {{1920, 1080}, {3840, 2160}, {800, 600}, {337, 201}, {200, 320}, {1, 1}};
    for (const auto& size : kSizes) {
        for (const double position : {-4.5, 0.0, 4.5, -2.25, 2.25}) {
            for (int step = 0; step < Turn::kFrames; ++step) {
                SCOPED_TRACE(testing::Message() << size.Width << " x " << size.Height
                                                << ", position " << position << ", step " << step);
                const double a = StepAngle(step);
                const double ha = Drum::kHalfHeight * std::sin(a);
                const double hc = Drum::kHalfHeight * std::cos(a);
                double left = 1e9, right = -1e9, bottom = 1e9, top = -1e9;
                for (const double side : {-1.0, 1.0}) {
                    for (const double across : {-1.0, 1.0}) {
                        const auto p = Project(size.Width, size.Height, position, side * ha,
                                               across * Drum::kHalfWidth, side * hc);
                        left = std::min(left, p[0]);
                        right = std::max(right, p[0]);
                        bottom = std::min(bottom, p[1]);
                        top = std::max(top, p[1]);
                    }
                }
                const int x0 = std::clamp(static_cast<int>(std::floor(left)) - 1, 0, size.Width);
                const int x1 = std::clamp(static_cast<int>(std::ceil(right)) + 1, 0, size.Width);
                const int y0 = std::clamp(static_cast<int>(std::floor(bottom)) - 1, 0, size.Height);
                const int y1 = std::clamp(static_cast<int>(std::ceil(top)) + 1, 0, size.Height);
                const TBox box = DrumBox(size.Width, size.Height, position, a);
                if (x1 <= x0 || y1 <= y0) {
                    EXPECT_TRUE(box.Empty());
                    continue;
                }
                ASSERT_EQ(Text(box), Text({x0, y0, x1 - x0, y1 - y0}));
                // Points all over the quad, edges included, land on pixels of the box.
                for (int i = 0; i <= 20; ++i) {
                    for (int j = 0; j <= 20; ++j) {
                        const double u = i / 10.0 - 1, v = j / 10.0 - 1;
                        const auto p = Project(size.Width, size.Height, position, v * ha,
                                               u * Drum::kHalfWidth, v * hc);
                        const int px = static_cast<int>(std::floor(p[0]));
                        const int py = static_cast<int>(std::floor(p[1]));
                        if (px >= 0 && px < size.Width && py >= 0 && py < size.Height) {
                            ASSERT_TRUE(px >= box.X && px < box.X + box.Width && py >= box.Y &&
                                        py < box.Y + box.Height)
                                << "point " << u << ", " << v << " at " << p[0] << ", " << p[1];
                        }
                    }
                }
            }
        }
    }
    // No viewport, no box.
    EXPECT_TRUE(DrumBox(0, 600, 4.5, 0).Empty());
    EXPECT_TRUE(DrumBox(800, 0, 4.5, 0).Empty());
}

TEST(DrumBox, UnionAndOverlap) {
    const TBox a{10, 20, 30, 40}, b{100, 5, 10, 10}, none{};
    EXPECT_EQ(Text(a.Union(b)), "10 5 100 55");
    EXPECT_EQ(Text(a.Union(none)), Text(a));
    EXPECT_EQ(Text(none.Union(b)), Text(b));
    EXPECT_FALSE(a.Intersects(b));
    EXPECT_TRUE(a.Intersects({39, 59, 5, 5}));
    EXPECT_FALSE(a.Intersects({40, 20, 5, 5}));  // touching edges share no pixel
    EXPECT_FALSE(a.Intersects(none));
    EXPECT_EQ(a.Area(), 1200);
    EXPECT_EQ(none.Area(), 0);
}

class PartialFrames : public EngineTest {
  protected:
    // One tick, described: "." no call at all; "W" a whole frame; "B" + the drums drawn (their
    // indices) for a box. Checks the steps of each kind of frame on the way.
    std::string TickKind() {
        const std::size_t start = Fakes.Log.size();
        const std::size_t quads = Fakes.GL.Quads.size();
        Tick();
        const auto log = LogSince(start);
        if (log.empty()) {
            return ".";
        }
        const auto count = [&](const std::string& prefix) {
            int n = 0;
            for (const auto& line : log) {
                n += line.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
            }
            return n;
        };
        // Every frame: the context, both clears, the camera, each drum drawn with its texture.
        const std::vector<std::string> kSteps = {
            "GL Clear 0x4000",
            "GL Clear 0x100",
            "GL MatrixMode 0x1700",
            "GL LoadIdentity",
            "GL LookAt 10.5 0 0 0 0 0 0 0 1",
            "GL Enable 0xb71",
            "GL Enable 0xba1",
        };
        const int drawn = static_cast<int>(Fakes.GL.Quads.size() - quads);
        EXPECT_EQ(count("GL BindTexture"), drawn);
        EXPECT_EQ(count("GL Begin 0x7"), drawn);
        EXPECT_EQ(log.front(), "Panel MakeCurrent");
        if (log.back() == "Panel SwapBuffers") {
            EXPECT_EQ(std::vector<std::string>(log.begin() + 1, log.begin() + 8), kSteps);
            EXPECT_EQ(count("GL Scissor"), 0);
            EXPECT_EQ(count("Panel ShowBox"), 0);
            EXPECT_EQ(drawn, Engine->DrumCount());
            return "W";
        }
        // A box: the scissor set to it and switched on before the clears and off after the
        // drums; the same box shown, nothing swapped.
        EXPECT_EQ(log.size() > 10 ? log[1].substr(0, 11) : "", "GL Scissor ");
        const std::string box = log[1].substr(11);
        EXPECT_EQ(log[2], "GL Enable 0xc11");
        EXPECT_EQ(std::vector<std::string>(log.begin() + 3, log.begin() + 10), kSteps);
        EXPECT_EQ(log[log.size() - 2], "GL Disable 0xc11");
        EXPECT_EQ(log.back(), "Panel ShowBox " + box);
        EXPECT_EQ(count("Panel SwapBuffers"), 0);
        LastBox = box;
        std::string kind = "B";
        for (std::size_t q = quads; q < Fakes.GL.Quads.size(); ++q) {
            for (int i = 0; i < Engine->DrumCount(); ++i) {
                if (Fakes.GL.Quads[q].TranslateY == Engine->Drum(i).Position()) {
                    kind += std::to_string(i);
                }
            }
        }
        return kind;
    }

    // The kinds of the next ticks, one after another, space-separated.
    std::string Ticks(int count) {
        std::string kinds;
        for (int i = 0; i < count; ++i) {
            kinds += (i != 0 ? " " : "") + TickKind();
        }
        return kinds;
    }

    std::string LastBox;
};

TEST_F(PartialFrames, WhichTicksDrawNothingABoxOrTheWholeFrame) {
    Panel.ShowsBoxes = true;
    Panel.Width = 1920;
    Panel.Height = 1080;
    SetTime(10, 37, 20);
    StartSettled(true, false);
    // Eleven turn frames and the frame with the new face, then still ticks.
    const std::string kSecondsTurn = "B2 B2 B12 B12 B12 B2 B2 B12 B12 B12 B2 B2 . .";
    const std::string kWhole12 = "W W W W W W W W W W W W";
    const struct {
        const char* What;
        std::function<void()> Change;
        std::string Ticks;
    } kCases[] = {
        {"a still clock", [] {}, ". . ."},
        // The minute drum reaches a few columns into the seconds drum's box while that is
        // nearly edge-on, and is drawn again there; so does the hour drum into the minute's.
        {"a new second: boxes for the seconds drum", [&] { SetTime(10, 37, 21); }, kSecondsTurn},
        {"a new minute: minutes and seconds turn in one box", [&] { SetTime(10, 38, 0); },
         "B12 B12 B012 B012 B012 B12 B12 B012 B012 B012 B12 B12 . ."},
        {"a new hour with all three drums: under half the screen, still a box",
         [&] { SetTime(11, 0, 0); }, "B01 B01 B012 B012 B012 B01 B01 B012 B012 B012 B01 B01 ."},
        {"a colour in the middle of a turn: one whole frame, then boxes again",
         [&] {
             SetTime(11, 0, 1);
             EXPECT_EQ(Ticks(3), "B2 B2 B12");
             Engine->SetBackColor(0x00334455);
         },
         "W B12 B2 B2 B12 B12 B12 B2 B2 . ."},
        {"an expose", [&] { Panel.Lost = true; }, "W . ."},
        {"a new second after it", [&] { SetTime(11, 0, 2); }, kSecondsTurn},
        {"a box that could not be shown: the next frame is whole",
         [&] {
             SetTime(11, 0, 3);
             EXPECT_EQ(Ticks(2), "B2 B2");
             Panel.ShowsSwaps = false;
             EXPECT_EQ(Ticks(1), "B12");
             Panel.ShowsSwaps = true;
         },
         "W B12 B2 B2 B12 B12 B12 B2 B2 . ."},
        {"the hour form's caption goes", [&] { Engine->Set24Hour(true); }, "W . ."},
        {"a window resized but not yet told: whole frames",
         [&] {
             Panel.Width = 1280;
             SetTime(11, 0, 4);
         },
         kWhole12 + " ."},
        {"the new size set: one whole frame, then boxes",
         [&] {
             Engine->Resize();
             SetTime(11, 0, 5);
         },
         "W B2 B12 B12 B12 B2 B2 B12 B12 B12 B2 B2 . ."},
        {"a panel that cannot show a box alone: whole frames",
         [&] {
             Panel.ShowsBoxes = false;
             SetTime(11, 0, 6);
         },
         kWhole12 + " ."},
        {"seconds on again, on the narrower screen: new drums; a whole frame first and wherever "
         "the three turning drums cover most of the screen",
         [&] {
             Panel.ShowsBoxes = true;
             Engine->SetShowSeconds(true);
         },
         "W W B012 B012 B012 W W B012 B012 B012 W W ."},
        {"every tick drawn, for tests: whole frames", [&] { Fakes.Platform.DrawEveryTick = true; },
         "W W"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.What);
        c.Change();
        EXPECT_EQ(Ticks(static_cast<int>(std::count(c.Ticks.begin(), c.Ticks.end(), ' ')) + 1),
                  c.Ticks);
    }
}

TEST_F(PartialFrames, TheBoxOfAFrameHoldsTheDrumWhereItWasAndWhereItIs) {
    Panel.ShowsBoxes = true;
    Panel.Width = 1920;
    Panel.Height = 1080;
    SetTime(10, 37, 20);
    StartSettled(true, false);
    SetTime(10, 37, 21);
    for (int step = 0; step < Turn::kFrames + 1; ++step) {
        SCOPED_TRACE(testing::Message() << "frame " << step);
        TickKind();
        // The frame after the turn shows the new face upright, where the last turn frame was.
        const int now = step % Turn::kFrames;
        const int before = step == 0 ? 0 : step - 1;
        EXPECT_EQ(LastBox, Text(DrumBox(1920, 1080, 4.5, StepAngle(before))
                                    .Union(DrumBox(1920, 1080, 4.5, StepAngle(now)))));
    }
}

TEST(DrumPass, APassedFrameTurnsTheDrumAsADrawnOneWithoutAnyCall) {
    TFakePlatform drawn, passed;
    TFont font;
    TDrumlet a(4.5, true, drawn.GL, drawn.Raster), b(4.5, true, passed.GL, passed.Raster);
    a.SetFont(&font);
    b.SetFont(&font);
    const std::size_t calls = passed.GL.Calls.size();
    const int values[] = {3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4};
    for (const int v : values) {
        EXPECT_EQ(a.NextAngle(v), b.NextAngle(v));
        a.ShowValue(v);
        b.PassValue(v);
        EXPECT_EQ(a.LastAngle(), b.LastAngle());
        EXPECT_EQ(a.Step(), b.Step());
        EXPECT_EQ(a.Spinning(), b.Spinning());
        EXPECT_EQ(a.Value(), b.Value());
    }
    EXPECT_EQ(passed.GL.Calls.size(), calls);
    // Both turned twice and painted the faces at the same moments.
    EXPECT_EQ(drawn.Raster.Paints.size(), passed.Raster.Paints.size());
    EXPECT_EQ(passed.Raster.Paints.back().Digits, "04");
    // The angles of the drawn quads are the angles NextAngle told before each frame.
    ASSERT_EQ(drawn.GL.Quads.size(), std::size(values));
}

}  // namespace
