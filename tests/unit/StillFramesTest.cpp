// Which ticks draw: a tick whose frame would be the one on screen makes no call at all, every
// other tick draws the whole frame as always.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "clock/Face.h"

namespace {

int CountPrefix(const std::vector<std::string>& log, const std::string& prefix) {
    int n = 0;
    for (const auto& line : log) {
        n += line.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
    }
    return n;
}

// A whole frame: the context made current, both clears, the camera, every drum's texture bound
// (made anew and uploaded only for a face painted since its last upload) and its quad, the swap
// last.
void ExpectWholeFrame(const std::vector<std::string>& log, int drums) {
    const std::vector<std::string> kHead = {
        "Panel MakeCurrent",    "GL Clear 0x4000", "GL Clear 0x100",
        "GL MatrixMode 0x1700", "GL LoadIdentity", "GL LookAt 10.5 0 0 0 0 0 0 0 1",
        "GL Enable 0xb71",      "GL Enable 0xba1",
    };
    ASSERT_GT(log.size(), kHead.size());
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + kHead.size()), kHead);
    EXPECT_EQ(CountPrefix(log, "GL BindTexture"), drums);
    EXPECT_EQ(CountPrefix(log, "GL GenTexture"), CountPrefix(log, "GL TexImage2D"));
    EXPECT_LE(CountPrefix(log, "GL TexImage2D"), drums);
    EXPECT_EQ(CountPrefix(log, "GL Begin 0x7"), drums);
    EXPECT_EQ(CountPrefix(log, "Panel "), 2);
    EXPECT_EQ(log.back(), "Panel SwapBuffers");
}

class StillFrames : public EngineTest {
  protected:
    // One tick; the calls it made, of every fake.
    std::vector<std::string> TickLog() {
        const std::size_t start = Fakes.Log.size();
        Tick();
        return LogSince(start);
    }
};

TEST_F(StillFrames, EachKindOfTickDrawsAWholeFrameOrMakesNoCallAtAll) {
    SetTime(10, 37, 20);
    StartSettled(false, false);
    // After each change, the ticks that follow: 'F' a whole frame, '.' no call at all.
    const std::string kTurn = "FFFFFFFFFFF";  // eleven turn frames
    const struct {
        const char* What;
        std::function<void()> Change;
        std::string Ticks;
    } kCases[] = {
        {"a still clock", [] {}, "..."},
        {"a minute change: the turn, then the frame with the face painted at its end",
         [&] { SetTime(10, 38, 20); }, kTurn + "F.."},
        {"the hour format set to what it is", [&] { Engine->Set24Hour(false); }, "."},
        {"24-hour at ten: only the caption goes", [&] { Engine->Set24Hour(true); }, "F.."},
        {"12-hour again: the caption comes back", [&] { Engine->Set24Hour(false); }, "F."},
        {"the background colour", [&] { Engine->SetBackColor(0x00123456); }, "F."},
        {"the frame colour", [&] { Engine->SetFrameColor(0x00654321); }, "F."},
        {"the font",
         [&] {
             TFont font;
             font.Name = "DejaVu Serif";
             Engine->SetFont(&font);
         },
         "F."},
        {"a resize",
         [&] {
             Panel.Width = 640;
             Engine->Resize();
         },
         "F."},
        {"a resize to no size keeps the projection",
         [&] {
             Panel.Width = 0;
             Engine->Resize();
         },
         ".."},
        {"the size back",
         [&] {
             Panel.Width = 640;
             Engine->Resize();
         },
         "F."},
        {"an expose: the content was lost", [&] { Panel.Lost = true; }, "F.."},
        {"swaps that cannot show",
         [&] {
             Panel.Lost = true;
             Panel.ShowsSwaps = false;
         },
         "FFF"},
        {"the window shows again", [&] { Panel.ShowsSwaps = true; }, "F.."},
        {"seconds on: three new drums turn from 0", [&] { Engine->SetShowSeconds(true); },
         kTurn + "F.."},
        {"a new second", [&] { SetTime(10, 38, 21); }, kTurn + "F.."},
        {"a change in the middle of a turn moves only its end", [&] { SetTime(10, 38, 22); },
         "FFFF"},
        {"and another: the turn ends on time with the last value", [&] { SetTime(10, 38, 23); },
         "FFFFFFF"
         "F.."},
        {"noon in the 12-hour form: digits and caption", [&] { SetTime(12, 0, 0); }, kTurn + "F."},
        {"seconds off", [&] { Engine->SetShowSeconds(false); }, kTurn + "F.."},
        {"every tick drawn, for tests", [&] { Fakes.Platform.DrawEveryTick = true; }, "FFF"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.What);
        c.Change();
        for (std::size_t t = 0; t < c.Ticks.size(); ++t) {
            SCOPED_TRACE(testing::Message() << "tick " << t + 1);
            const auto log = TickLog();
            if (c.Ticks[t] == 'F') {
                ExpectWholeFrame(log, Engine->DrumCount());
            } else {
                EXPECT_EQ(log, std::vector<std::string>{});
            }
        }
    }
}

// What a frame puts on the screen: the clears and every quad with its angle, place and face.
std::string Picture(const TFakePlatform& fakes, std::size_t firstQuad, int clears) {
    std::ostringstream s;
    s << "clears " << clears;
    for (std::size_t i = firstQuad; i < fakes.GL.Quads.size(); ++i) {
        const auto& q = fakes.GL.Quads[i];
        const auto& face = fakes.Raster.Paints.at(q.Face - 1);
        s << " | y " << q.TranslateY << " angle " << QuadAngle(q) << " face " << face.Digits << " "
          << face.Caption << " " << face.Back << " " << face.Frame << " " << face.TextColor << " "
          << face.FontName;
    }
    return s.str();
}

// One engine on its own fakes.
struct TRun {
    TFakePlatform Fakes;
    TFakePanel Panel;
    std::unique_ptr<TTumbra> Engine;
    std::string Screen;  // the picture of the last frame shown
    int Frames = 0;

    explicit TRun(bool everyTick) {
        Fakes.Platform.DrawEveryTick = everyTick;
        Engine = std::make_unique<TTumbra>(&Panel, Fakes.Platform);
    }
    void Tick() {
        const std::size_t quads = Fakes.GL.Quads.size();
        const int clears = Fakes.GL.Count("Clear ");
        const std::size_t swaps = Panel.Calls.size();
        Engine->Render();
        if (Panel.Calls.size() > swaps && Panel.Calls.back() == "SwapBuffers") {
            Screen = Picture(Fakes, quads, Fakes.GL.Count("Clear ") - clears);
            ++Frames;
        }
    }
};

TEST(StillFramesRun, TheScreenAndTheDrumsAreTheSameAsWhenEveryTickDraws) {
    TRun rule(false), every(true);
    TFont serif;
    serif.Name = "DejaVu Serif";
    // Clock time runs 40 ms a tick from 12:59:58 through the hour change; changes of the
    // settings come on given ticks.
    const std::vector<std::pair<int, std::function<void(TTumbra&)>>> kChanges = {
        {60, [](TTumbra& e) { e.SetShowSeconds(true); }},
        {130, [](TTumbra& e) { e.Set24Hour(true); }},
        {160, [](TTumbra& e) { e.SetBackColor(0x00204060); }},
        {170, [&](TTumbra& e) { e.SetFont(&serif); }},
        {200, [](TTumbra& e) { e.SetShowSeconds(false); }},
        {215, [](TTumbra& e) { e.SetFrameColor(0x00102030); }},
        {240, [](TTumbra& e) { e.Set24Hour(false); }},
    };
    const int kTicks = 300;
    for (int tick = 0; tick < kTicks; ++tick) {
        SCOPED_TRACE(testing::Message() << "tick " << tick);
        const int ms = (12 * 3600 + 59 * 60 + 58) * 1000 + tick * kTickMs;
        for (TRun* run : {&rule, &every}) {
            run->Fakes.Clock.Time = {ms / 3600000 % 24, ms / 60000 % 60, ms / 1000 % 60};
            for (const auto& [at, change] : kChanges) {
                if (at == tick) {
                    change(*run->Engine);
                }
            }
            if (tick == 250) {
                run->Panel.Width = 500;
                run->Engine->Resize();
            }
            run->Tick();
        }
        ASSERT_EQ(rule.Screen, every.Screen);
        ASSERT_EQ(rule.Engine->DrumCount(), every.Engine->DrumCount());
        for (int d = 0; d < rule.Engine->DrumCount(); ++d) {
            const TDrumlet& a = rule.Engine->Drum(d);
            const TDrumlet& b = every.Engine->Drum(d);
            ASSERT_EQ(a.Value(), b.Value()) << "drum " << d;
            ASSERT_EQ(a.Step(), b.Step()) << "drum " << d;
            ASSERT_EQ(a.Spinning(), b.Spinning()) << "drum " << d;
            ASSERT_EQ(a.Caption(), b.Caption()) << "drum " << d;
        }
        // The faces are painted on the same ticks, with the same contents.
        ASSERT_EQ(rule.Fakes.Raster.Paints.size(), every.Fakes.Raster.Paints.size());
    }
    EXPECT_EQ(every.Frames, kTicks);
    // The hour and minute change, the seconds' turns, the settings and the resize draw; the
    // rest of the ticks stand still.
    EXPECT_LT(rule.Frames, kTicks * 3 / 4);
    EXPECT_GT(rule.Frames, 12);
}

}  // namespace
