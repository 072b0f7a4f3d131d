// The clock driven through awkward moments with a clock that moves only when told.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "clock/Face.h"

namespace {

struct TFace {
    std::string Digits, Caption;
    bool operator==(const TFace&) const = default;
};

std::ostream& operator<<(std::ostream& os, const TFace& f) {
    return os << "\"" << f.Digits << "\" \"" << f.Caption << "\"";
}

class EdgeTest : public EngineTest {
  protected:
    TFace Shown(const TRecordingGL::TQuad& quad) const {
        const auto& p = FaceOf(quad);
        return {p.Digits, p.Caption};
    }

    // Runs ticks at the time on the clock and checks that the drum turns once, frame by frame,
    // showing one face during the turn and another when it stands still again.
    void ExpectTurn(int drum, const TFace& during, const TFace& after) {
        for (int k = 0; k < Turn::kFrames; ++k) {
            Fakes.GL.Reset();
            Tick();
            const auto quad = LastQuadOf(drum);
            EXPECT_TRUE(SameAngle(QuadAngle(quad), Turn::kStepDegrees * k)) << "frame " << k;
            EXPECT_EQ(Shown(quad), during) << "frame " << k;
        }
        Tick();
        const auto quad = LastQuadOf(drum);
        EXPECT_TRUE(SameAngle(QuadAngle(quad), 0.0));
        EXPECT_EQ(Shown(quad), after);
        EXPECT_FALSE(Engine->Drum(drum).Spinning());
    }
};

TEST_F(EdgeTest, NoonAndMidnightInBothForms) {
    const struct {
        bool H24;
        int From, To;  // hours; the minute turns from 59 to 00 with them
        TFace During, After;
    } kCases[] = {
        {false, 11, 12, {"11", "PM"}, {"12", "PM"}},
        {false, 23, 0, {"11", "AM"}, {"12", "AM"}},
        {true, 23, 0, {"23", ""}, {"0", ""}},
        {true, 11, 12, {"11", ""}, {"12", ""}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message()
                     << (c.H24 ? "24-hour " : "12-hour ") << c.From << " -> " << c.To);
        SetTime(c.From, 59, 59);
        StartSettled(false, c.H24);
        SetTime(c.To, 0, 0);
        // The caption changes before the turn starts, so the whole turn shows it.
        ExpectTurn(0, c.During, c.After);
        EXPECT_EQ(Shown(LastQuadOf(1)), (TFace{"00", ""}));
    }
}

TEST_F(EdgeTest, FullHourWithSecondsTurnsAllThreeDrumsInStep) {
    SetTime(10, 59, 59);
    StartSettled(true, false);
    SetTime(11, 0, 0);
    for (int k = 0; k < Turn::kFrames; ++k) {
        Fakes.GL.Reset();
        Tick();
        ASSERT_EQ(Fakes.GL.Quads.size(), 3u);
        for (int d = 0; d < 3; ++d) {
            EXPECT_TRUE(SameAngle(QuadAngle(Fakes.GL.Quads[d]), Turn::kStepDegrees * k))
                << "drum " << d << " frame " << k;
        }
        EXPECT_EQ(Shown(Fakes.GL.Quads[0]), (TFace{"10", "AM"}));
        EXPECT_EQ(Shown(Fakes.GL.Quads[1]), (TFace{"59", ""}));
        EXPECT_EQ(Shown(Fakes.GL.Quads[2]), (TFace{"59", ""}));
    }
    Fakes.GL.Reset();
    Tick();
    const TFace kAfter[] = {{"11", "AM"}, {"00", ""}, {"00", ""}};
    for (int d = 0; d < 3; ++d) {
        EXPECT_TRUE(SameAngle(QuadAngle(Fakes.GL.Quads[d]), 0.0)) << d;
        EXPECT_EQ(Shown(Fakes.GL.Quads[d]), kAfter[d]) << d;
    }
}

TEST_F(EdgeTest, SwitchingTheFormWhileTheHourDrumStandsStill) {
    SetTime(14, 20, 0);
    StartSettled(false, true);
    ASSERT_EQ(Shown(LastQuadOf(0)), (TFace{"14", ""}));

    const std::size_t paints = Fakes.Raster.Paints.size();
    Engine->Set24Hour(false);
    EXPECT_EQ(Fakes.Raster.Paints.size(), paints);
    // The next tick repaints with the caption and the value held, then turns to 2.
    ExpectTurn(0, {"14", "PM"}, {"2", "PM"});

    // Back: the caption vanishes at once, and the drum turns to 14.
    Engine->Set24Hour(true);
    ExpectTurn(0, {"2", ""}, {"14", ""});
}

TEST_F(EdgeTest, SwitchingTheFormWhenTheValueIsTheSameInBothOnlyChangesTheCaption) {
    const struct {
        int H;
        const char* Caption;
    } kCases[] = {{1, "AM"}, {9, "AM"}, {11, "AM"}, {12, "PM"}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.H);
        SetTime(c.H, 15, 0);
        StartSettled(false, true);
        for (bool h24 : {false, true}) {
            Engine->Set24Hour(h24);
            const std::size_t paints = Fakes.Raster.Paints.size();
            Tick();
            EXPECT_EQ(Fakes.Raster.Paints.size(), paints + 1);
            EXPECT_FALSE(Engine->Drum(0).Spinning());
            const TFace expected{std::to_string(c.H), h24 ? "" : c.Caption};
            EXPECT_EQ(Shown(LastQuadOf(0)), expected);
            EXPECT_TRUE(SameAngle(QuadAngle(LastQuadOf(0)), 0.0));
        }
    }
}

TEST_F(EdgeTest, SwitchingToTwelveHoursWhileTheHourDrumTurns) {
    SetTime(13, 59, 59);
    StartSettled(false, true);
    SetTime(14, 0, 0);
    Tick(3);  // frames 0, 36 and 72 of the turn from 13 to 14
    ASSERT_EQ(Engine->Drum(0).Step(), 3);
    Engine->Set24Hour(false);
    // The caption repaints the turning face with the value the turn heads for; the turn goes on
    // from its step.
    Fakes.GL.Reset();
    Tick();
    EXPECT_EQ(Shown(LastQuadOf(0)), (TFace{"14", "PM"}));
    EXPECT_TRUE(SameAngle(QuadAngle(LastQuadOf(0)), 108.0));
    EXPECT_EQ(Engine->Drum(0).Step(), 4);
    for (int k = 4; k < Turn::kFrames; ++k) {
        Fakes.GL.Reset();
        Tick();
        EXPECT_TRUE(SameAngle(QuadAngle(LastQuadOf(0)), Turn::kStepDegrees * k));
        EXPECT_EQ(Shown(LastQuadOf(0)), (TFace{"14", "PM"}));
    }
    EXPECT_FALSE(Engine->Drum(0).Spinning());
    Tick();
    EXPECT_EQ(Shown(LastQuadOf(0)), (TFace{"2", "PM"}));
    EXPECT_TRUE(SameAngle(QuadAngle(LastQuadOf(0)), 0.0));
}

TEST_F(EdgeTest, SwitchingSecondsMidTurnRestartsEveryDrumFromZero) {
    const struct {
        bool From, To;
        int H, M, S;
        std::vector<bool> Turns;  // per drum, on the tick after the switch
        std::vector<TFace> After;
    } kCases[] = {
        {false, true, 10, 37, 20, {true, true, true}, {{"10", "AM"}, {"37", ""}, {"20", ""}}},
        {true, false, 10, 37, 20, {true, true}, {{"10", "AM"}, {"37", ""}}},
        {false, true, 10, 0, 0, {true, false, false}, {{"10", "AM"}, {"00", ""}, {"00", ""}}},
        {true, true, 12, 0, 5, {true, false, true}, {{"12", "PM"}, {"00", ""}, {"05", ""}}},
        {false, false, 0, 0, 7, {true, false}, {{"12", "AM"}, {"00", ""}}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message()
                     << c.From << " -> " << c.To << " at " << c.H << ":" << c.M << ":" << c.S);
        // A turn in progress: the clock moved on a few frames ago.
        SetTime((c.H + 23) % 24, (c.M + 59) % 60, (c.S + 59) % 60);
        StartSettled(c.From, false);
        SetTime(c.H, c.M, c.S);
        Tick(4);
        Engine->SetShowSeconds(c.To);

        Fakes.GL.Reset();
        Tick();
        ASSERT_EQ(Engine->DrumCount(), static_cast<int>(c.Turns.size()));
        for (int d = 0; d < Engine->DrumCount(); ++d) {
            // Every drum starts from its new face, 0; only those whose value is not 0 turn.
            EXPECT_EQ(Engine->Drum(d).Spinning(), c.Turns[d]) << d;
            EXPECT_EQ(Shown(LastQuadOf(d)).Digits, d == 0 ? "0" : "00") << d;
            EXPECT_TRUE(SameAngle(QuadAngle(LastQuadOf(d)), 0.0)) << d;
        }
        Tick(11);
        for (int d = 0; d < Engine->DrumCount(); ++d) {
            EXPECT_FALSE(Engine->Drum(d).Spinning()) << d;
            EXPECT_EQ(Shown(LastQuadOf(d)), c.After[d]) << d;
        }
    }
}

TEST_F(EdgeTest, FirstTickDrawsNothingSecondTickDrawsTheClock) {
    const struct {
        bool ShowSeconds;
        std::size_t Quads;
    } kCases[] = {{false, 2}, {true, 3}};
    for (const auto& c : kCases) {
        Engine.reset();
        Fakes.Platform.GLInitDone = false;
        Fakes.GL.Reset();
        SetTime(8, 0, 0);
        Make();
        Engine->SetShowSeconds(c.ShowSeconds);
        Tick();
        EXPECT_TRUE(Fakes.GL.Quads.empty());
        Tick();
        EXPECT_EQ(Fakes.GL.Quads.size(), c.Quads);
    }
}

}  // namespace
