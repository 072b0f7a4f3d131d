#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "clock/Drumlet.h"
#include "clock/Face.h"
#include "fakes/Fakes.h"

namespace {

class DrumTest : public ::testing::Test {
  protected:
    TRecordingGL GL;
    TRecordingRaster Raster;
    TFont Font;

    // A drum as the engine leaves it after building: colours, then the font, which paints the
    // first face.
    std::unique_ptr<TDrumlet> MakeDrum(double position = 0.0, bool twoDigits = true) {
        auto drum = std::make_unique<TDrumlet>(position, twoDigits, GL, Raster);
        drum->SetBackColor(0x0F0F0F);
        drum->SetFrameColor(0x1E1E1E);
        drum->SetFont(&Font);
        return drum;
    }

    const TRecordingRaster::TPaint& FaceOf(const TRecordingGL::TQuad& quad) const {
        return Raster.Paints.at(quad.Face - 1);
    }
};

TEST_F(DrumTest, NewDrumIsStillAtZeroAndPaintsOnlyOnceItHasAFont) {
    TDrumlet drum(4.5, true, GL, Raster);
    EXPECT_EQ(drum.Value(), 0);
    EXPECT_EQ(drum.Step(), 0);
    EXPECT_FALSE(drum.Spinning());
    EXPECT_EQ(drum.Caption(), "");
    EXPECT_EQ(drum.Font(), nullptr);
    EXPECT_EQ(drum.Position(), 4.5);
    EXPECT_EQ(drum.Size(), Drum::kFaceSize);
    // Neither the constructor nor the colours paint without a font; nothing touches GL.
    drum.SetBackColor(0x0F0F0F);
    drum.SetFrameColor(0x1E1E1E);
    EXPECT_TRUE(Raster.Calls.empty());
    EXPECT_TRUE(GL.Calls.empty());

    const struct {
        bool TwoDigits;
        std::string Face;
    } kCases[] = {{false, "0"}, {true, "00"}};
    for (const auto& c : kCases) {
        auto fresh = MakeDrum(0.0, c.TwoDigits);
        EXPECT_EQ(Raster.Paints.back().Digits, c.Face);
        EXPECT_EQ(Raster.Paints.back().Caption, "");
    }
}

TEST_F(DrumTest, TurnDrawsElevenFramesOfTheOldFaceThenShowsTheNewOne) {
    const struct {
        bool TwoDigits;
        int Value;
        std::string Old, New;
    } kCases[] = {
        {false, 7, "0", "7"},
        {true, 7, "00", "07"},
        {true, 59, "00", "59"},
        {false, 100, "0", "100"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.New);
        auto drum = MakeDrum(0.0, c.TwoDigits);
        GL.Reset();
        const std::size_t paints = Raster.Paints.size();
        for (int k = 0; k < Turn::kFrames; ++k) {
            drum->ShowValue(c.Value);
            ASSERT_EQ(GL.Quads.size(), static_cast<std::size_t>(k + 1));
            EXPECT_TRUE(SameAngle(QuadAngle(GL.Quads.back()), Turn::kStepDegrees * k))
                << "frame " << k;
            EXPECT_EQ(FaceOf(GL.Quads.back()).Digits, c.Old) << "frame " << k;
            if (k < 10) {
                EXPECT_EQ(Raster.Paints.size(), paints) << "frame " << k;
                EXPECT_TRUE(drum->Spinning());
                EXPECT_EQ(drum->Step(), k + 1);
            }
        }
        // The new face is painted right after the eleventh frame...
        ASSERT_EQ(Raster.Paints.size(), paints + 1);
        EXPECT_EQ(Raster.Paints.back().Digits, c.New);
        EXPECT_FALSE(drum->Spinning());
        EXPECT_EQ(drum->Step(), 0);
        // ...and first seen, upright, in the frame after it; then the drum stays still.
        for (int k = 0; k < 2; ++k) {
            drum->ShowValue(c.Value);
            EXPECT_TRUE(SameAngle(QuadAngle(GL.Quads.back()), 0.0));
            EXPECT_EQ(FaceOf(GL.Quads.back()).Digits, c.New);
        }
        EXPECT_EQ(Raster.Paints.size(), paints + 1);
    }
}

TEST_F(DrumTest, StillDrumGivenItsValueDrawsUprightAndDoesNotRepaint) {
    auto drum = MakeDrum();
    const std::size_t paints = Raster.Paints.size();
    for (int k = 0; k < 3; ++k) {
        drum->ShowValue(0);
    }
    ASSERT_EQ(GL.Quads.size(), 3u);
    for (const auto& q : GL.Quads) {
        EXPECT_TRUE(SameAngle(QuadAngle(q), 0.0));
    }
    EXPECT_EQ(Raster.Paints.size(), paints);
    EXPECT_FALSE(drum->Spinning());
}

TEST_F(DrumTest, ValueChangingMidTurnOnlyMovesWhereTheTurnEnds) {
    auto drum = MakeDrum();
    GL.Reset();
    const std::size_t paints = Raster.Paints.size();
    // 5 arrives at frame 0, 6 at the fifth frame.
    const int kValues[] = {5, 5, 5, 5, 6, 6, 6, 6, 6, 6, 6};
    for (int v : kValues) {
        drum->ShowValue(v);
    }
    ASSERT_EQ(GL.Quads.size(), 11u);
    for (int k = 0; k < Turn::kFrames; ++k) {
        EXPECT_TRUE(SameAngle(QuadAngle(GL.Quads[k]), Turn::kStepDegrees * k)) << "frame " << k;
        EXPECT_EQ(FaceOf(GL.Quads[k]).Digits, "00") << "frame " << k;
    }
    ASSERT_EQ(Raster.Paints.size(), paints + 1);
    EXPECT_EQ(Raster.Paints.back().Digits, "06");
    EXPECT_FALSE(drum->Spinning());
    // No second turn follows.
    drum->ShowValue(6);
    drum->ShowValue(6);
    EXPECT_TRUE(SameAngle(QuadAngle(GL.Quads[11]), 0.0));
    EXPECT_TRUE(SameAngle(QuadAngle(GL.Quads[12]), 0.0));
    EXPECT_EQ(FaceOf(GL.Quads[12]).Digits, "06");
    EXPECT_EQ(Raster.Paints.size(), paints + 1);
}

TEST_F(DrumTest, ValueChangingOnEveryCallKeepsTheDrumTurning) {
    auto drum = MakeDrum();
    GL.Reset();
    const std::size_t paints = Raster.Paints.size();
    for (int call = 1; call <= 33; ++call) {
        drum->ShowValue(call);
        const int frame = (call - 1) % 11;
        const auto& quad = GL.Quads.back();
        EXPECT_TRUE(SameAngle(QuadAngle(quad), Turn::kStepDegrees * frame)) << "call " << call;
        // Each turn shows the face painted at the end of the one before.
        const std::string shown =
            call <= 11 ? "00" : TDrumlet::FaceText((call - 1) / 11 * 11, true);
        EXPECT_EQ(FaceOf(quad).Digits, shown) << "call " << call;
        EXPECT_EQ(Raster.Paints.size(), paints + static_cast<std::size_t>(call / 11))
            << "call " << call;
        if (call % 11 == 0) {
            EXPECT_EQ(Raster.Paints.back().Digits, TDrumlet::FaceText(call, true));
        }
    }
}

TEST_F(DrumTest, SettersRepaintAlwaysCaptionOnlyWhenItDiffers) {
    auto drum = MakeDrum();
    TFont other;
    other.Name = "DejaVu Serif";
    const struct {
        const char* Step;
        std::function<void()> Act;
        int Paints;
    } kSteps[] = {
        {"same back colour", [&] { drum->SetBackColor(0x0F0F0F); }, 1},
        {"same frame colour", [&] { drum->SetFrameColor(0x1E1E1E); }, 1},
        {"same font", [&] { drum->SetFont(&Font); }, 1},
        {"new back colour", [&] { drum->SetBackColor(0x000001); }, 1},
        {"new frame colour", [&] { drum->SetFrameColor(0x000002); }, 1},
        {"new font", [&] { drum->SetFont(&other); }, 1},
        {"same empty caption", [&] { drum->SetCaption(""); }, 0},
        {"new caption", [&] { drum->SetCaption("AM"); }, 1},
        {"same caption", [&] { drum->SetCaption("AM"); }, 0},
        {"caption in other letter case", [&] { drum->SetCaption("am"); }, 1},
        {"caption back to empty", [&] { drum->SetCaption(""); }, 1},
        {"the value it holds", [&] { drum->ShowValue(0); }, 0},
    };
    for (const auto& s : kSteps) {
        const std::size_t before = Raster.Paints.size();
        s.Act();
        EXPECT_EQ(Raster.Paints.size() - before, static_cast<std::size_t>(s.Paints)) << s.Step;
    }
    EXPECT_EQ(Raster.Paints.back().FontName, "DejaVu Serif");
    EXPECT_EQ(Raster.Paints.back().Back, 0x000001u);
    EXPECT_EQ(Raster.Paints.back().Frame, 0x000002u);
}

TEST_F(DrumTest, RepaintDuringATurnShowsTheValueTheTurnIsHeadingFor) {
    const struct {
        const char* Change;
        std::function<void(TDrumlet&)> Act;
    } kCases[] = {
        {"caption", [](TDrumlet& d) { d.SetCaption("PM"); }},
        {"back colour", [](TDrumlet& d) { d.SetBackColor(0x0F0F0F); }},
        {"font", [this](TDrumlet& d) { d.SetFont(&Font); }},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Change);
        auto drum = MakeDrum(0.0, false);
        GL.Reset();
        for (int k = 0; k < 3; ++k) {
            drum->ShowValue(9);
        }
        c.Act(*drum);
        EXPECT_EQ(Raster.Paints.back().Digits, "9");
        const std::uint32_t repainted = static_cast<std::uint32_t>(Raster.Paints.size());
        // The turn goes on from its step: frames 3 to 10 show the repainted face.
        EXPECT_EQ(drum->Step(), 3);
        for (int k = 3; k < Turn::kFrames; ++k) {
            drum->ShowValue(9);
            EXPECT_TRUE(SameAngle(QuadAngle(GL.Quads.back()), Turn::kStepDegrees * k));
            EXPECT_EQ(GL.Quads.back().Face, repainted);
        }
        EXPECT_FALSE(drum->Spinning());
    }
}

TEST_F(DrumTest, NullFontPaintsNothingAndLeavesThePixelsAlone) {
    auto drum = MakeDrum();
    const std::size_t bytes = 3u * Drum::kFaceSize * Drum::kFaceSize;
    const std::vector<std::uint8_t> before(drum->Pixels(), drum->Pixels() + bytes);
    Raster.Calls.clear();
    drum->SetFont(nullptr);
    drum->SetBackColor(0x123456);
    drum->SetFrameColor(0x654321);
    drum->SetCaption("PM");
    for (int k = 0; k < 12; ++k) {
        drum->ShowValue(42);  // the end of the turn would repaint
    }
    EXPECT_TRUE(Raster.Calls.empty());
    EXPECT_EQ(std::memcmp(before.data(), drum->Pixels(), bytes), 0);
}

TEST_F(DrumTest, PaintLaysOutTheFaceWithTheColoursAsGiven) {
    // The raster stores red first, as the texture does, so colours reach it unswapped.
    Font.Color = 0x00778899;
    auto drum = std::make_unique<TDrumlet>(0.0, false, GL, Raster);
    drum->SetBackColor(0x00445566);
    drum->SetFrameColor(0x00112233);
    drum->SetCaption("PM");
    Raster.Calls.clear();
    drum->SetFont(&Font);
    const std::vector<std::string> kExpected = {
        "Begin 512",
        "FillRect 0 0 512 512 0x112233",
        "FillRect 45 30 467 482 0x445566",
        "SetFont 40",
        "TextOut 449 439 right PM",
        "SetFont 409",
        "TextOut 256 51 center 0",
        "CopyBottomUp",
        "End",
    };
    EXPECT_EQ(Raster.Calls, kExpected);
    EXPECT_EQ(Raster.Paints.back().TextColor, 0x00778899u);
    EXPECT_EQ(Raster.Paints.back().Frame, 0x00112233u);
    EXPECT_EQ(Raster.Paints.back().Back, 0x00445566u);
}

TEST_F(DrumTest, DrawUploadsTheFaceOnlyAfterItWasPaintedAndOneQuadEveryFrame) {
    auto drum = MakeDrum(-2.25, false);
    GL.Reset();
    drum->ShowValue(0);
    const std::vector<std::string> kQuad = {
        "PushMatrix",    "Translated 0 -2.25 0",
        "Color3d 1 1 1", "Begin 0x7",
        "Normal3d",      "TexCoord2d",
        "Vertex3d",      "Normal3d",
        "TexCoord2d",    "Vertex3d",
        "Normal3d",      "TexCoord2d",
        "Vertex3d",      "Normal3d",
        "TexCoord2d",    "Vertex3d",
        "End",           "Disable 0xde1",
        "PopMatrix",
    };
    auto expected = [&](std::vector<std::string> head) {
        head.insert(head.end(), {
                                    "TexImage2D 0xde1 0 3 512 512 0 0x1907 0x1401",
                                    "TexParameteri 0xde1 0x2800 0x2601",
                                    "TexParameteri 0xde1 0x2801 0x2601",
                                    "TexEnvf 0x2300 0x2200 8448",
                                    "Enable 0xde1",
                                });
        head.insert(head.end(), kQuad.begin(), kQuad.end());
        return head;
    };
    EXPECT_EQ(GL.Calls, expected({"GenTexture 1", "BindTexture 0xde1 1"}));
    ASSERT_EQ(GL.Quads.size(), 1u);
    EXPECT_EQ(GL.Quads[0].Pixels, drum->Pixels());

    // Later frames draw the same texture as long as the face is not painted again, still or
    // turning; the frame after a paint deletes it and uploads the new face.
    const auto upload = expected({});
    std::vector<std::string> reuse = {"BindTexture 0xde1 1"};
    reuse.insert(reuse.end(), upload.begin() + 1, upload.end());
    for (const int value : {0, 0, 5}) {
        GL.Reset();
        drum->ShowValue(value);
        EXPECT_EQ(GL.Calls, reuse);
    }
    drum->SetCaption("AM");
    GL.Reset();
    drum->ShowValue(5);
    EXPECT_EQ(GL.Calls, expected({"DeleteTexture 1", "GenTexture 2", "BindTexture 0xde1 2"}));
    for (int frame = 2; frame < Turn::kFrames; ++frame) {
        drum->ShowValue(5);
    }
    // The turn's end painted the face with 5: uploaded once, then drawn as it is.
    GL.Reset();
    drum->ShowValue(5);
    drum->ShowValue(5);
    EXPECT_EQ(GL.Count("TexImage2D"), 1);
    EXPECT_EQ(GL.Count("BindTexture"), 2);
    ASSERT_EQ(GL.Quads.size(), 2u);
    EXPECT_EQ(FaceOf(GL.Quads[1]).Digits, "5");
    EXPECT_EQ(GL.LiveTextures, std::vector<std::uint32_t>{3});

    // The destructor makes no GL call: the context takes the last texture with it.
    GL.Reset();
    drum.reset();
    EXPECT_TRUE(GL.Calls.empty());
}

TEST_F(DrumTest, QuadVerticesAtRestTurnedAndUpsideDown) {
    struct TCorner {
        double S, T, X, Y, Z;
    };
    const double s36 = 3.0 * std::sin(std::numbers::pi / 5);
    const double c36 = 3.0 * std::cos(std::numbers::pi / 5);
    const struct {
        int Frame;  // of a turn, 36 degrees each
        double Nx, Nz;
        TCorner Corners[4];
    } kCases[] = {
        {0, 1, 0, {{0, 1, 0, -2, 3}, {1, 1, 0, 2, 3}, {1, 0, 0, 2, -3}, {0, 0, 0, -2, -3}}},
        {1,
         c36 / 3,
         s36 / 3,
         {{0, 1, s36, -2, c36},
          {1, 1, s36, 2, c36},
          {1, 0, -s36, 2, -c36},
          {0, 0, -s36, -2, -c36}}},
        {5, -1, 0, {{0, 1, 0, -2, -3}, {1, 1, 0, 2, -3}, {1, 0, 0, 2, 3}, {0, 0, 0, -2, 3}}},
    };
    for (double position : {-4.5, 0.0, 2.25}) {
        for (const auto& c : kCases) {
            SCOPED_TRACE(testing::Message() << "position " << position << " frame " << c.Frame);
            auto drum = MakeDrum(position, true);
            GL.Reset();
            for (int k = 0; k <= c.Frame; ++k) {
                drum->ShowValue(1);
            }
            const auto& quad = GL.Quads.back();
            EXPECT_EQ(quad.TranslateY, position);
            ASSERT_EQ(quad.Vertices.size(), 4u);
            for (int i = 0; i < 4; ++i) {
                const auto& v = quad.Vertices[i];
                const auto& e = c.Corners[i];
                EXPECT_NEAR(v.Nx, c.Nx, 1e-12) << "vertex " << i + 1;
                EXPECT_EQ(v.Ny, 0.0);
                EXPECT_NEAR(v.Nz, c.Nz, 1e-12) << "vertex " << i + 1;
                EXPECT_EQ(v.S, e.S) << "vertex " << i + 1;
                EXPECT_EQ(v.T, e.T) << "vertex " << i + 1;
                EXPECT_NEAR(v.X, e.X, 1e-12) << "vertex " << i + 1;
                EXPECT_EQ(v.Y, e.Y) << "vertex " << i + 1;
                EXPECT_NEAR(v.Z, e.Z, 1e-12) << "vertex " << i + 1;
            }
        }
    }
}

TEST(DrumText, ValueWithAndWithoutTwoDigits) {
    const struct {
        int Value;
        bool TwoDigits;
        std::string Text;
    } kCases[] = {
        {0, true, "00"},   {5, true, "05"},    {9, true, "09"},     {10, true, "10"},
        {59, true, "59"},  {100, true, "100"}, {0, false, "0"},     {5, false, "5"},
        {12, false, "12"}, {59, false, "59"},  {123, false, "123"},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(TDrumlet::FaceText(c.Value, c.TwoDigits), c.Text)
            << c.Value << (c.TwoDigits ? " two digits" : " plain");
    }
}

TEST(DrumColour, SwapRBExchangesRedAndBlueAndDropsTheTopByte) {
    const struct {
        TColor In, Out;
    } kCases[] = {
        {0x000000FF, 0x00FF0000}, {0x00FF0000, 0x000000FF}, {0x0000FF00, 0x0000FF00},
        {0x00123456, 0x00563412}, {0xFF00000F, 0x000F0000}, {0xFFFFFFFF, 0x00FFFFFF},
        {0x00000000, 0x00000000},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(TDrumlet::SwapRB(c.In), c.Out) << std::hex << c.In;
    }
}

}  // namespace
