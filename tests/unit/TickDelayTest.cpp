// How long the window waits for the next tick: kTickMs while the clock has something to draw,
// otherwise asleep until just after the next second; and that a clock ticked at those delays
// draws every turn as one ticked every 40 ms does, no later.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "clock/Face.h"

namespace {

class TickDelay : public EngineTest {
  protected:
    // The clock at a time given in milliseconds since midnight.
    void SetMs(long long t) {
        const int day = static_cast<int>(t % (24LL * 3600 * 1000));
        SetTime(day / 3600000, day / 60000 % 60, day / 1000 % 60);
        Fakes.Clock.Time.Millisecond = day % 1000;
    }
};

TEST_F(TickDelay, StillClockSleepsToJustAfterTheNextSecondAndAChangeTicksAtOnce) {
    const struct {
        const char* What;
        bool Seconds, H24;
        int Settled[3];  // the time the drums show, settled
        int Now[4];      // the time after the tick: hour, minute, second, millisecond
        int Delay;
    } kCases[] = {
        {"three drums, still, at a second's start",
         true,
         true,
         {10, 37, 20},
         {10, 37, 20, 0},
         1005},
        {"three drums, still, mid-second", true, false, {10, 37, 20}, {10, 37, 20, 250}, 755},
        {"three drums, still, the second's last ms",
         true,
         true,
         {10, 37, 20},
         {10, 37, 20, 999},
         6},
        {"three drums, the second moved on", true, true, {10, 37, 20}, {10, 37, 21, 3}, kTickMs},
        {"three drums, the minute moved on", true, false, {10, 37, 59}, {10, 38, 0, 0}, kTickMs},
        {"two drums, a second moved on", false, true, {10, 37, 20}, {10, 37, 21, 0}, 1005},
        {"two drums, mid-minute", false, false, {10, 37, 20}, {10, 37, 42, 400}, 605},
        {"two drums, the minute's last second", false, true, {10, 37, 20}, {10, 37, 59, 990}, 15},
        {"two drums, the minute moved on", false, true, {10, 37, 20}, {10, 38, 0, 5}, kTickMs},
        {"two drums, 12 h, noon: hour and caption",
         false,
         false,
         {11, 59, 59},
         {12, 0, 0, 10},
         kTickMs},
        {"two drums, 12 h, 12 to 1", false, false, {12, 59, 30}, {13, 0, 0, 0}, kTickMs},
        {"two drums, 12 h, 12:59 still", false, false, {12, 59, 30}, {12, 59, 59, 995}, 10},
        {"two drums, 24 h, midnight", false, true, {23, 59, 59}, {0, 0, 0, 500}, kTickMs},
        {"three drums, 12 h, midnight", true, false, {23, 59, 59}, {0, 0, 0, 500}, kTickMs},
        {"three drums, 12 h, still at midnight", true, false, {0, 0, 0}, {0, 0, 0, 500}, 505},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.What);
        SetTime(c.Settled[0], c.Settled[1], c.Settled[2]);
        StartSettled(c.Seconds, c.H24);
        Fakes.Clock.Set(c.Now[0], c.Now[1], c.Now[2], c.Now[3]);
        EXPECT_EQ(Engine->NextTickDelay(), c.Delay);
    }
}

TEST_F(TickDelay, TicksEvery40MsUntilNothingIsLeftToDraw) {
    SetTime(10, 37, 20);
    Make();
    // Before the first tick and after it, which only clears: the first frame is still to come.
    EXPECT_EQ(Engine->NextTickDelay(), kTickMs);
    Tick();
    EXPECT_EQ(Engine->NextTickDelay(), kTickMs);
    Tick(12);
    EXPECT_EQ(Engine->NextTickDelay(), 1005);

    // A turn: eleven frames and the repainted face, each of them 40 ms after the last.
    SetTime(10, 38, 0);
    for (int frame = 0; frame < 12; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(Engine->NextTickDelay(), kTickMs);
        Tick();
    }
    EXPECT_EQ(Engine->NextTickDelay(), 1005);

    // Whatever makes the next tick draw the whole frame keeps the clock awake until it has.
    const struct {
        const char* What;
        std::function<void()> Change;
    } kChanges[] = {
        {"the content lost", [this] { Panel.Lost = true; }},
        {"a resize", [this] { Engine->Resize(); }},
        {"a colour", [this] { Engine->SetBackColor(0x102030); }},
        {"the 24-hour form", [this] { Engine->Set24Hour(true); }},
    };
    for (const auto& c : kChanges) {
        SCOPED_TRACE(c.What);
        c.Change();
        EXPECT_EQ(Engine->NextTickDelay(), kTickMs);
        for (int i = 0; i < 13 && Engine->NextTickDelay() == kTickMs; ++i) {
            Tick();
        }
        EXPECT_EQ(Engine->NextTickDelay(), 1005);
    }

    // Drawing every tick never sleeps.
    Fakes.Platform.DrawEveryTick = true;
    EXPECT_EQ(Engine->NextTickDelay(), kTickMs);
}

// A clock ticked at the delays it asks for, beside one ticked every 40 ms from an odd phase,
// across minute changes: every frame drawn is the same, in the same order, no later, and the
// frames of a turn are 40 ms apart.
TEST_F(TickDelay, SleepingClockDrawsTheSameFramesAsThe40MsGridNoLater) {
    struct TFrame {
        long long Time;
        std::vector<double> Angles;
        std::vector<int> Values;
    };
    const long long start = (10LL * 3600 + 37 * 60 + 58) * 1000 + 13;  // 10:37:58.013
    const long long end = start + 125 * 1000 + 600;                    // both runs still at the end
    for (const bool seconds : {false, true}) {
        SCOPED_TRACE(seconds ? "three drums" : "two drums");
        std::vector<TFrame> runs[2];
        int ticks[2] = {0, 0};
        for (int run = 0; run < 2; ++run) {
            SetMs(start - 1000);
            StartSettled(seconds, false);
            for (long long t = start; t < end;) {
                SetMs(t);
                const std::size_t quads = Fakes.GL.Quads.size();
                Tick();
                ++ticks[run];
                if (Fakes.GL.Quads.size() > quads) {
                    TFrame frame{t, {}, {}};
                    for (std::size_t q = quads; q < Fakes.GL.Quads.size(); ++q) {
                        frame.Angles.push_back(QuadAngle(Fakes.GL.Quads[q]));
                    }
                    for (int d = 0; d < Engine->DrumCount(); ++d) {
                        frame.Values.push_back(Engine->Drum(d).Value());
                    }
                    runs[run].push_back(frame);
                }
                t += run == 0 ? kTickMs : Engine->NextTickDelay();
            }
        }
        const auto& grid = runs[0];
        const auto& slept = runs[1];
        ASSERT_EQ(slept.size(), grid.size());
        ASSERT_GT(grid.size(), 24u);
        for (std::size_t i = 0; i < grid.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(slept[i].Angles, grid[i].Angles);
            EXPECT_EQ(slept[i].Values, grid[i].Values);
            EXPECT_LE(slept[i].Time, grid[i].Time);
            // A turn's frame follows the last one by 40 ms in both.
            if (i > 0 && grid[i].Time - grid[i - 1].Time == kTickMs) {
                EXPECT_EQ(slept[i].Time - slept[i - 1].Time, kTickMs);
            }
        }
        // Awake about once a second while still, however many drums.
        EXPECT_LE(ticks[1], static_cast<int>(grid.size()) + 130);
        EXPECT_GT(ticks[0], 3000);
    }
}

}  // namespace
