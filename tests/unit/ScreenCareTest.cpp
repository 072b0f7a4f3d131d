// Care for the screen: the circle the scene goes round, its place at each second of the day, and
// the engine's frames that follow it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "EngineFixture.h"
#include "clock/Face.h"
#include "clock/FrameBox.h"
#include "clock/ScreenCare.h"

namespace {

TTimeOfDay At(int second) {
    return {second / 3600, second / 60 % 60, second % 60};
}

int Steps(const TShift& a, const TShift& b) {
    return std::abs(a.X - b.X) + std::abs(a.Y - b.Y);
}

}  // namespace

TEST(ScreenCare, TheRadiusIsOneAndAHalfPercentOfTheShorterSide) {
    const struct {
        int Width, Height, Radius;
    } kCases[] = {
        {1920, 1080, 16}, {1080, 1920, 16}, {3840, 2160, 32},   {2560, 1440, 22}, {152, 112, 2},
        {100, 60, 1},     {30, 30, 0},      {0, 1080, 0},       {1920, -1, 0},    {5000, 5000, 75},
        {7680, 4320, 65}, {9000, 9000, 75}, {100000, 4000, 60},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(ScreenCareRadius(c.Width, c.Height), c.Radius) << c.Width << "x" << c.Height;
    }
}

// Every radius a monitor can give: the path goes round the circle one pixel at a time and comes
// back to its start; no place twice; never more places than seconds in a round.
TEST(ScreenCare, ThePathStepsOnePixelAtATimeRoundTheCircle) {
    EXPECT_EQ(ScreenCarePath(0), (std::vector<TShift>{{0, 0}}));
    for (int radius = 1; radius <= kScreenCareMaxRadius; ++radius) {
        SCOPED_TRACE(testing::Message() << "radius " << radius);
        const std::vector<TShift> path = ScreenCarePath(radius);
        ASSERT_LE(path.size(), static_cast<std::size_t>(kScreenCareRoundSeconds));
        EXPECT_EQ(path.size(), static_cast<std::size_t>(8 * radius));
        std::set<std::pair<int, int>> seen;
        double turned = 0.0;
        for (std::size_t i = 0; i < path.size(); ++i) {
            const TShift& p = path[i];
            const TShift& next = path[(i + 1) % path.size()];
            EXPECT_EQ(Steps(p, next), 1) << "place " << i;
            EXPECT_LE(std::abs(std::hypot(p.X, p.Y) - radius), std::sqrt(0.5) + 1e-9)
                << "place " << i;
            EXPECT_TRUE(seen.insert({p.X, p.Y}).second) << "place " << i << " twice";
            // Counterclockwise all the way: one full turn in all.
            turned += std::remainder(std::atan2(next.Y, next.X) - std::atan2(p.Y, p.X),
                                     2 * std::numbers::pi);
        }
        EXPECT_NEAR(turned, 2 * std::numbers::pi, 1e-9);
    }
}

// Over a whole day, midnight included: at most one pixel from one second to the next, one round
// every ten minutes, and every place of the path shown in each round.
TEST(ScreenCare, ThePlaceMovesAPixelAtMostAndGoesRoundEveryTenMinutes) {
    for (const int radius : {1, 2, 16, 32, kScreenCareMaxRadius}) {
        SCOPED_TRACE(testing::Message() << "radius " << radius);
        const std::vector<TShift> path = ScreenCarePath(radius);
        std::set<std::pair<int, int>> round;
        int moves = 0;
        for (int s = 0; s < 86400; ++s) {
            const TShift now = ScreenCareShift(path, At(s));
            const TShift next = ScreenCareShift(path, At((s + 1) % 86400));
            ASSERT_LE(Steps(now, next), 1) << "second " << s;
            moves += Steps(now, next);
            ASSERT_EQ(now, ScreenCareShift(path, At((s + kScreenCareRoundSeconds) % 86400)))
                << "second " << s;
            ASSERT_LE(std::hypot(now.X, now.Y), radius + std::sqrt(0.5)) << "second " << s;
            if (s < kScreenCareRoundSeconds) {
                round.insert({now.X, now.Y});
            }
        }
        EXPECT_EQ(round.size(), path.size());
        EXPECT_EQ(moves, static_cast<int>(path.size()) * 86400 / kScreenCareRoundSeconds);
    }
    // Seconds of a round that lie apart lie apart on the circle: the place is no constant.
    const std::vector<TShift> path = ScreenCarePath(16);
    EXPECT_EQ(ScreenCareShift(path, At(0)), (TShift{16, 0}));
    EXPECT_EQ(ScreenCareShift(path, At(150)), (TShift{0, 16}));
    EXPECT_EQ(ScreenCareShift(path, At(300)), (TShift{-16, 0}));
    EXPECT_EQ(ScreenCareShift(path, At(12 * 3600 + 7 * 60 + 30)), (TShift{0, -16}));
}

class ScreenCareFrames : public EngineTest {
  protected:
    // The calls of one tick.
    std::vector<std::string> TickLog() {
        const std::size_t start = Fakes.Log.size();
        Tick();
        return LogSince(start);
    }
    static std::string Viewport(const TShift& s) {
        std::ostringstream text;
        text << "GL Viewport " << s.X << " " << s.Y << " 1920 1080";
        return text.str();
    }
    static int Count(const std::vector<std::string>& log, const std::string& prefix) {
        return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const std::string& l) {
            return l.compare(0, prefix.size(), prefix) == 0;
        }));
    }
    const std::vector<TShift> Path = ScreenCarePath(16);
};

// A still clock draws only when the place changes, a whole frame with the viewport moved; off
// again, the scene goes back to its place.
TEST_F(ScreenCareFrames, AStillClockDrawsWhenThePlaceChanges) {
    Panel.Width = 1920;
    Panel.Height = 1080;
    Panel.ShowsBoxes = true;
    // Two drums: the minute drum turns only at the full minute.
    SetTime(10, 37, 20);
    StartSettled(false, true);
    EXPECT_TRUE(TickLog().empty());
    Engine->SetScreenCare(true);
    TShift shown = ScreenCareShift(Path, At(10 * 3600 + 37 * 60 + 20));
    ASSERT_NE(shown, TShift{});
    auto log = TickLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[1], Viewport(shown));
    EXPECT_EQ(log.back(), "Panel SwapBuffers");
    int frames = 0;
    for (int s = 21; s < 60; ++s) {
        SetTime(10, 37, s);
        const TShift place = ScreenCareShift(Path, At(10 * 3600 + 37 * 60 + s));
        log = TickLog();
        SCOPED_TRACE(testing::Message() << "second " << s);
        if (place == shown) {
            EXPECT_TRUE(log.empty());
        } else {
            ASSERT_GE(log.size(), 2u);
            EXPECT_EQ(log[1], Viewport(place));
            EXPECT_EQ(Count(log, "GL Viewport"), 1);
            EXPECT_EQ(log.back(), "Panel SwapBuffers");
            ++frames;
        }
        // Between the steps the clock sleeps until the next second, as a still clock does.
        EXPECT_GT(Engine->NextTickDelay(), kTickMs);
        shown = place;
    }
    // 128 places in 600 seconds: a step every four or five seconds.
    EXPECT_GE(frames, 8);
    EXPECT_LE(frames, 9);
    Engine->SetScreenCare(false);
    log = TickLog();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[1], "GL Viewport 0 0 1920 1080");
    EXPECT_TRUE(TickLog().empty());
}

// A turn's partial frames show the box the drums cover in the moved scene.
TEST_F(ScreenCareFrames, TheBoxOfAPartialFrameFollowsTheScene) {
    Panel.Width = 1920;
    Panel.Height = 1080;
    Panel.ShowsBoxes = true;
    // A second whose place is far from the centre and stays for the next second.
    int s = 10 * 3600 + 37 * 60;
    while (!(ScreenCareShift(Path, At(s)) == ScreenCareShift(Path, At(s + 1)) &&
             std::abs(ScreenCareShift(Path, At(s)).X) > 8 &&
             std::abs(ScreenCareShift(Path, At(s)).Y) > 8)) {
        ++s;
    }
    const TShift place = ScreenCareShift(Path, At(s));
    const TTimeOfDay start = At(s);
    SetTime(start.Hour, start.Minute, start.Second);
    Engine.reset();
    Fakes.Platform.GLInitDone = false;
    Make();
    Engine->SetShowSeconds(true);
    Engine->SetScreenCare(true);
    Tick();
    Tick(12);
    const TTimeOfDay next = At(s + 1);
    SetTime(next.Hour, next.Minute, next.Second);
    const double step = 2.0 * std::numbers::pi * Turn::kStepFraction;
    for (int frame = 0; frame < Turn::kFrames; ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        const auto log = TickLog();
        ASSERT_GE(log.size(), 2u);
        EXPECT_EQ(Count(log, "GL Viewport"), 0);
        const TBox box =
            DrumBox(1920, 1080, 4.5, step * (frame == 0 ? 0 : frame - 1), place.X, place.Y)
                .Union(DrumBox(1920, 1080, 4.5, step * frame, place.X, place.Y));
        const TBox still = DrumBox(1920, 1080, 4.5, step * (frame == 0 ? 0 : frame - 1))
                               .Union(DrumBox(1920, 1080, 4.5, step * frame));
        EXPECT_EQ(log.back(), "Panel ShowBox " + std::to_string(box.X) + " " +
                                  std::to_string(box.Y) + " " + std::to_string(box.Width) + " " +
                                  std::to_string(box.Height));
        // Off the screen's edges, the box is the unmoved scene's box moved.
        EXPECT_EQ(box, (TBox{still.X + place.X, still.Y + place.Y, still.Width, still.Height}));
    }
}
