/*
 * Drives a TTumbra engine against fakes for the panel, GL, raster and application, and checks what
 * the fakes recorded. They share one log, in which an entry begins with "Panel ", "GL " or "Raster
 * ", so a test can note the log's length, act, and compare the entries added since, order
 * included. The cases follow the engine's life: construction paints faces, the first tick sets up
 * the surface, later ticks draw the drums, and destruction deletes the context if there is one.
 * Setters are called between these steps to show which act at once and which wait for a tick. Some
 * tests build their own panel or platform, because the flag for the first tick lives in the
 * platform unless an engine keeps its own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "clock/Face.h"

namespace {

// A string shorter than the prefix compares as unequal instead of throwing, since position 0 is
// valid even in an empty string. An empty prefix matches everything.
bool StartsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

// Callers that want all entries of one source pass the prefix with its trailing space, such as
// "Panel "; a longer prefix such as "Panel CreateContext" counts one kind of call.
int CountPrefix(const std::vector<std::string>& log, const std::string& prefix) {
    int n = 0;
    for (const auto& line : log) {
        n += StartsWith(line, prefix) ? 1 : 0;
    }
    return n;
}

TEST_F(EngineTest, ConstructionPaintsEveryFaceOnceWithZeroInTheWhiteFont) {
    Make();
    EXPECT_FALSE(Engine->Get24Hour());
    EXPECT_FALSE(Engine->GetShowSeconds());
    EXPECT_EQ(Engine->GetBackColor(), 0x0F0F0Fu);
    EXPECT_EQ(Engine->GetFrameColor(), 0x1E1E1Eu);
    EXPECT_EQ(Engine->GetFont()->Color, clWhite);
    EXPECT_FALSE(Engine->GLReady());
    // Only the font paints: the colours reach drums that have no font yet.
    ASSERT_EQ(Fakes.Raster.Paints.size(), 2u);
    // The hour drum pads nothing while the minute drum has two digits, so the same value 0 gives
    // two different texts.
    const char* kFaces[] = {"0", "00"};
    for (int i = 0; i < 2; ++i) {
        const auto& p = Fakes.Raster.Paints[i];
        EXPECT_EQ(p.Digits, kFaces[i]);
        EXPECT_EQ(p.Caption, "");
        EXPECT_EQ(p.Back, 0x0F0F0Fu);
        EXPECT_EQ(p.Frame, 0x1E1E1Eu);
        EXPECT_EQ(p.TextColor, clWhite);
        // Compares pointers: the drums refer to the engine's own font object and hold no separate
        // one, which is why SetFont must keep that object in place.
        EXPECT_EQ(Engine->Drum(i).Font(), Engine->GetFont());
    }
    // Nothing of the surface is touched before the first tick.
    EXPECT_EQ(CountPrefix(Fakes.Log, "Raster "), static_cast<int>(Fakes.Log.size()));
}

// Neighbouring drums are 4.5 apart and the row is centred on 0: two drums stand at -2.25 and 2.25,
// three at -4.5, 0 and 4.5. Only the first, the hour drum, is not forced to two digits.
TEST_F(EngineTest, DrumLayout) {
    const struct {
        bool ShowSeconds;
        std::vector<double> Positions;
        std::vector<bool> TwoDigits;
    } kCases[] = {
        {false, {-2.25, 2.25}, {false, true}},
        {true, {-4.5, 0.0, 4.5}, {false, true, true}},
    };
    Make();
    for (const auto& c : kCases) {
        Engine->SetShowSeconds(c.ShowSeconds);
        // Stops the test on a wrong count, before the loop indexes the expected vectors with the
        // engine's drum numbers.
        ASSERT_EQ(Engine->DrumCount(), static_cast<int>(c.Positions.size()));
        for (int i = 0; i < Engine->DrumCount(); ++i) {
            EXPECT_EQ(Engine->Drum(i).Position(), c.Positions[i]) << i;
            EXPECT_EQ(Engine->Drum(i).TwoDigits(), c.TwoDigits[i]) << i;
        }
    }
}

// Each setter is tried on settled drums with distinct values, so the digits of a paint tell which
// drum made it. A paint that already carries the new value shows that the value was stored before
// the repaint began.
TEST_F(EngineTest, SettersStoreThenRepaintEveryDrumInIndexOrder) {
    SetTime(10, 37, 20);
    StartSettled(true, false);
    TFont serif;
    serif.Name = "DejaVu Serif";
    serif.Color = 0x0000FF00;
    const struct {
        const char* Setter;
        std::function<void()> Act;
        std::function<bool(const TRecordingRaster::TPaint&)> Painted;
        std::function<bool()> Stored;
    } kCases[] = {
        {"SetBackColor", [&] { Engine->SetBackColor(0x00123456); },
         [](const auto& p) { return p.Back == 0x00123456u; },
         [&] { return Engine->GetBackColor() == 0x00123456u; }},
        {"SetFrameColor", [&] { Engine->SetFrameColor(0x00654321); },
         [](const auto& p) { return p.Frame == 0x00654321u; },
         [&] { return Engine->GetFrameColor() == 0x00654321u; }},
        {"SetFont", [&] { Engine->SetFont(&serif); },
         [](const auto& p) { return p.FontName == "DejaVu Serif" && p.TextColor == 0x0000FF00u; },
         [&] { return *Engine->GetFont() == serif; }},
    };
    // The cases run on one engine, one after the other, so the predicates look only at the
    // property their own setter changes.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Setter);
        const std::size_t paints = Fakes.Raster.Paints.size();
        const std::size_t gl = Fakes.GL.Calls.size();
        c.Act();
        EXPECT_TRUE(c.Stored());
        ASSERT_EQ(Fakes.Raster.Paints.size(), paints + 3);
        const char* kFaces[] = {"10", "37", "20"};
        for (int i = 0; i < 3; ++i) {
            // The index counts from the paints made before the call; the i-th new paint must
            // therefore belong to drum i, which fixes the order as well as the number.
            const auto& p = Fakes.Raster.Paints[paints + i];
            EXPECT_EQ(p.Digits, kFaces[i]) << "drum " << i;
            EXPECT_EQ(p.Caption, i == 0 ? "AM" : "") << "drum " << i;
            EXPECT_TRUE(c.Painted(p)) << "drum " << i;
        }
        // The setters repaint through the raster alone. They make no GL call themselves, so they
        // can run between ticks without the panel's context being current.
        EXPECT_EQ(Fakes.GL.Calls.size(), gl);
    }
}

// SetFont copies the contents and leaves the engine's font object at the same address. The drums
// keep pointers to that object, so replacing it would leave them with the old one.
TEST_F(EngineTest, SetFontCopiesIntoTheEnginesOwnFont) {
    Make();
    TFont* own = Engine->GetFont();
    TFont f;
    f.Name = "Liberation Sans";
    f.Style = fsBold | fsStrikeOut;
    f.Color = 0x000000FF;
    f.Height = -20;
    f.Size = 15;
    f.Charset = 0;
    f.Pitch = 2;
    // f gets a value in each of several fields first, so that the comparison below would notice a
    // copy that took over only the name or colour.
    Engine->SetFont(&f);
    EXPECT_EQ(Engine->GetFont(), own);
    EXPECT_EQ(*Engine->GetFont(), f);
    for (int i = 0; i < Engine->DrumCount(); ++i) {
        EXPECT_EQ(Engine->Drum(i).Font(), own);
    }
    // The caller keeps its font; changing it later does not reach the engine.
    f.Name = "DejaVu Serif";
    EXPECT_EQ(Engine->GetFont()->Name, "Liberation Sans");

    // Handing the engine its own font changes nothing and only repaints.
    const TFont before = *own;
    const std::size_t paints = Fakes.Raster.Paints.size();
    // Source and target are the same object here, so the copy has to survive self-assignment; the
    // two paints are one for each drum of the default layout.
    Engine->SetFont(Engine->GetFont());
    EXPECT_EQ(*Engine->GetFont(), before);
    EXPECT_EQ(Fakes.Raster.Paints.size(), paints + 2);
}

// Neither a paint nor a panel or GL call may reach the log. The flag takes effect at the next
// tick, when the hour drum's value and caption are worked out again.
TEST_F(EngineTest, Set24HourOnlyStoresTheFlag) {
    Make();
    const std::size_t log = Fakes.Log.size();
    Engine->Set24Hour(true);
    EXPECT_TRUE(Engine->Get24Hour());
    Engine->Set24Hour(false);
    EXPECT_FALSE(Engine->Get24Hour());
    EXPECT_EQ(Fakes.Log.size(), log);
}

TEST_F(EngineTest, SetShowSecondsAlwaysRebuildsTheDrums) {
    // Includes the pairs where the setting stays the same, since those rebuild too: a caller that
    // sets the current value again still loses the turn in progress and goes back to 0.
    const struct {
        bool From, To;
    } kCases[] = {{false, false}, {false, true}, {true, true}, {true, false}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.From << " -> " << c.To);
        // From 10:37:19 to 11:38:20 hour, minute and second all change, so no drum is left
        // standing whichever layout the case starts with.
        SetTime(10, 37, 19);
        StartSettled(c.From, true);
        // Every drum in the middle of a turn.
        SetTime(11, 38, 20);
        Tick(3);
        ASSERT_TRUE(Engine->Drum(0).Spinning());

        const std::size_t paints = Fakes.Raster.Paints.size();
        const std::size_t log = Fakes.Log.size();
        // The texture numbers must be collected before the switch, because the old drums no longer
        // exist after it.
        std::vector<std::uint32_t> oldTextures;
        for (int i = 0; i < Engine->DrumCount(); ++i) {
            oldTextures.push_back(Engine->Drum(i).Texture());
        }
        Engine->SetShowSeconds(c.To);
        EXPECT_EQ(Engine->GetShowSeconds(), c.To);
        ASSERT_EQ(Engine->DrumCount(), c.To ? 3 : 2);
        // One paint for each new drum is enough: the rebuild hands over colours and font without
        // painting a face several times.
        ASSERT_EQ(Fakes.Raster.Paints.size(), paints + (c.To ? 3 : 2));
        for (int i = 0; i < Engine->DrumCount(); ++i) {
            const TDrumlet& d = Engine->Drum(i);
            EXPECT_EQ(d.Value(), 0) << i;
            EXPECT_FALSE(d.Spinning()) << i;
            EXPECT_EQ(d.Step(), 0) << i;
            EXPECT_EQ(d.Caption(), "") << i;
            EXPECT_EQ(Fakes.Raster.Paints[paints + i].Digits, i == 0 ? "0" : "00") << i;
            EXPECT_EQ(Fakes.Raster.Paints[paints + i].Back, Engine->GetBackColor()) << i;
        }
        // The switch deletes the old drums' textures at once, in the panel's context (a dialog
        // handler may run while another is current), so that switching back and forth does not
        // pile textures up in the context.
        const auto calls = LogSince(log);
        const auto firstGL = std::find_if(calls.begin(), calls.end(), [](const std::string& line) {
            return line.compare(0, 3, "GL ") == 0;
        });
        // Guards the step back on the next line: with no entry before the first GL call there
        // would be nothing to look at.
        ASSERT_NE(firstGL, calls.begin());
        EXPECT_EQ(*(firstGL - 1), "Panel MakeCurrent");
        for (const std::uint32_t texture : oldTextures) {
            EXPECT_EQ(
                std::count(Fakes.GL.LiveTextures.begin(), Fakes.GL.LiveTextures.end(), texture), 0)
                << texture;
        }
    }
}

// The whole sequence is compared, so an added, missing or reordered call fails. The context must
// exist and be current before the projection is set, and the projection is set before the first
// clear and swap.
TEST_F(EngineTest, FirstTickSetsUpTheSurfaceAndDrawsNoDrum) {
    Make();
    // Construction has already logged its raster paints; starting here leaves them out of the
    // comparison.
    const std::size_t start = Fakes.Log.size();
    Tick();
    const std::vector<std::string> kFirst = {
        "Panel SetPixelFormat",
        "Panel DescribePixelFormat",
        "Panel CreateContext",
        "GL ClearColor 0 0 0 1",
        "Panel MakeCurrent",
        "GL Viewport 0 0 800 600",
        "GL MatrixMode 0x1701",
        "GL LoadIdentity",
        "GL Frustum -0.666667 0.666667 -0.500000 0.500000 1 1000",
        "GL Clear 0x4000",
        "GL Clear 0x100",
        "Panel SwapBuffers",
    };
    EXPECT_EQ(LogSince(start), kFirst);
    EXPECT_TRUE(Fakes.Platform.GLInitDone);
    EXPECT_TRUE(Engine->GLReady());
    EXPECT_TRUE(Fakes.GL.Quads.empty());
    EXPECT_TRUE(Fakes.App.Boxes.empty());
    EXPECT_EQ(Fakes.App.Terminates, 0);

    // The second tick is the first to draw the clock.
    Tick();
    EXPECT_EQ(Fakes.GL.Quads.size(), 2u);
    EXPECT_EQ(CountPrefix(Fakes.Log, "Panel SetPixelFormat"), 1);
}

// Clocks beside the first (one on each further monitor) set up their own surfaces at their own
// first ticks, in any order, and leave the process's first tick to the engine that shares it.
TEST_F(EngineTest, EnginesWithTheirOwnFirstTickEachSetUpTheirSurface) {
    const std::vector<std::string> kSetUp = {"SetPixelFormat", "DescribePixelFormat",
                                             "CreateContext", "MakeCurrent", "SwapBuffers"};
    // This panel is given no shared log, so its calls show up only in its own list, and counts
    // taken from Fakes.Log below concern the fixture's panel alone.
    TFakePanel beside;
    // With OfEngine the engine remembers its first tick itself. Its Render therefore leaves
    // Platform.GLInitDone false, and the fixture's engine can still set up its surface afterwards.
    auto own = std::make_unique<TTumbra>(&beside, Fakes.Platform, TFirstTick::OfEngine);
    EXPECT_FALSE(own->FirstTickDone());
    EXPECT_EQ(own->NextTickDelay(), kTickMs);
    own->Render();
    EXPECT_EQ(beside.Calls, kSetUp);
    EXPECT_TRUE(own->GLReady());
    EXPECT_TRUE(own->FirstTickDone());
    EXPECT_FALSE(Fakes.Platform.GLInitDone);
    EXPECT_TRUE(Fakes.GL.Quads.empty());

    // The process's first tick is still to come, and comes once.
    Make();
    EXPECT_FALSE(Engine->FirstTickDone());
    Tick();
    EXPECT_TRUE(Fakes.Platform.GLInitDone);
    EXPECT_TRUE(Engine->GLReady());
    EXPECT_TRUE(Fakes.GL.Quads.empty());
    EXPECT_EQ(CountPrefix(Fakes.Log, "Panel CreateContext"), 1);

    // From then on each draws the clock on its own panel.
    own->Render();
    // Both engines draw through the same fake GL, so the quads add up: two from this engine, then
    // two more from the fixture's.
    EXPECT_EQ(Fakes.GL.Quads.size(), 2u);
    Tick();
    EXPECT_EQ(Fakes.GL.Quads.size(), 4u);

    // After the process's first tick, a further engine of its own still sets up its surface;
    // one that shares the process's does not.
    TFakePanel late;
    TTumbra lateOwn(&late, Fakes.Platform, TFirstTick::OfEngine);
    lateOwn.Render();
    EXPECT_EQ(late.Calls, kSetUp);
    TFakePanel shared;
    // Without the third argument the engine goes by the platform's flag, which is already set. It
    // counts its first tick as done, never makes a context, and its Render leaves the panel alone.
    TTumbra lateShared(&shared, Fakes.Platform);
    EXPECT_TRUE(lateShared.FirstTickDone());
    lateShared.Render();
    EXPECT_TRUE(shared.Calls.empty());
    EXPECT_FALSE(lateShared.GLReady());
}

// At 13:05 the drums still hold 0 on their first drawing tick. The caption is brought up to date
// before the hour drum draws, so "PM" appears above the old digit while the turn to 1 is only
// starting.
TEST_F(EngineTest, LaterTickClearsPlacesTheCameraDrawsCaptionFirstAndSwaps) {
    SetTime(13, 5, 0);
    Make();
    Tick();
    const std::size_t start = Fakes.Log.size();
    Tick();
    const auto log = LogSince(start);
    const std::vector<std::string> kHead = {
        "Panel MakeCurrent",    "GL Clear 0x4000", "GL Clear 0x100",
        "GL MatrixMode 0x1700", "GL LoadIdentity", "GL LookAt 10.5 0 0 0 0 0 0 0 1",
        "GL Enable 0xb71",      "GL Enable 0xba1",
    };
    // Ensures the log is long enough for the prefix copied from it and for the entry read just
    // behind that prefix.
    ASSERT_GE(log.size(), kHead.size() + 2);
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + kHead.size()), kHead);
    // The hour drum's caption is painted ("PM", still 0) before that drum draws.
    EXPECT_EQ(log[kHead.size()], "Raster Begin 512");
    // Two paints come from construction and the third from the caption; the minute drum has no
    // caption and needs no repaint yet.
    ASSERT_EQ(Fakes.Raster.Paints.size(), 3u);
    EXPECT_EQ(Fakes.Raster.Paints[2].Caption, "PM");
    EXPECT_EQ(Fakes.Raster.Paints[2].Digits, "0");
    EXPECT_EQ(log.back(), "Panel SwapBuffers");
    // The two panel calls are MakeCurrent at the head and SwapBuffers at the end. No Frustum is
    // expected, since the projection is left as the first tick or a resize set it.
    EXPECT_EQ(CountPrefix(log, "Panel "), 2);
    EXPECT_EQ(CountPrefix(log, "GL Frustum"), 0);
    ASSERT_EQ(Fakes.GL.Quads.size(), 2u);
    EXPECT_EQ(Fakes.GL.Quads[0].TranslateY, -2.25);
    EXPECT_EQ(Fakes.GL.Quads[1].TranslateY, 2.25);
    EXPECT_EQ(Fakes.GL.Quads[0].Face, 3u);
}

TEST_F(EngineTest, HourDrumInBothFormsForEveryHour) {
    for (bool h24 : {false, true}) {
        SetTime(0, 0, 0);
        StartSettled(false, h24);
        for (int h = 0; h < 24; ++h) {
            SCOPED_TRACE(testing::Message() << (h24 ? "24-hour " : "12-hour ") << h);
            // Moves the minute by 7 from hour to hour, modulo 60, so the minute drum turns along
            // with the hour drum: hour 8 gives 56, hour 9 gives 63 % 60 = 3.
            const int m = (h * 7) % 60;
            SetTime(h, m, 30);
            // Twelve ticks complete a turn: eleven frames from 0 to 360 degrees, then the tick
            // that draws the repainted face at rest.
            Tick(12);
            // In the 12-hour form hours 0 and 12 both show 12, and 13 shows 13 % 12 = 1; the
            // caption alone tells midnight from noon.
            const int value = h24 ? h : (h % 12 == 0 ? 12 : h % 12);
            const std::string caption = h24 ? "" : (h >= 12 ? "PM" : "AM");
            EXPECT_EQ(Engine->Drum(0).Value(), value);
            EXPECT_EQ(Engine->Drum(0).Caption(), caption);
            EXPECT_EQ(Engine->Drum(1).Value(), m);
            // What the last frame showed.
            const auto& hour = FaceOf(LastQuadOf(0));
            EXPECT_EQ(hour.Digits, std::to_string(value));
            EXPECT_EQ(hour.Caption, caption);
            EXPECT_EQ(FaceOf(LastQuadOf(1)).Digits, TDrumlet::FaceText(m, true));
        }
    }
}

// PanelCalls lists how far each case gets: set-up stops at the step that failed, and CreateContext
// is reached in none of them. Both a 16-bit format and one that asks for a palette end in the
// palette message.
TEST_F(EngineTest, SurfaceFailureShowsOneBoxEndsTheProgramAndNeverTouchesGL) {
    const struct {
        const char* Name;
        bool FormatOk, DescribeOk;
        TPixelFormat Format;
        std::string Text;
        std::vector<std::string> PanelCalls;
    } kCases[] = {
        {"no format", false, true, {8, 8, 8, 24, true}, "-> SetPixelFormat <-", {"SetPixelFormat"}},
        {"unreadable format",
         true,
         false,
         {8, 8, 8, 24, true},
         "-> DescribePixelFormat <-",
         {"SetPixelFormat", "DescribePixelFormat"}},
        {"16-bit colour",
         true,
         true,
         {5, 6, 5, 16, true},
         "-> Need palette <-",
         {"SetPixelFormat", "DescribePixelFormat"}},
        {"a palette",
         true,
         true,
         {8, 8, 8, 24, true, true},
         "-> Need palette <-",
         {"SetPixelFormat", "DescribePixelFormat"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Name);
        // Each case needs a platform whose first tick is still to come, so it cannot share the
        // fixture's or that of the case before.
        TFakePlatform fakes;
        TFakePanel panel;
        panel.Log = &fakes.Log;
        panel.FormatOk = c.FormatOk;
        panel.DescribeOk = c.DescribeOk;
        panel.Format = c.Format;
        auto engine = std::make_unique<TTumbra>(&panel, fakes.Platform);
        // A modal box keeps dispatching ticks and resizes; they must not set up again.
        // One nested tick is enough to show it; more would recurse without end if it did.
        int nested = 0;
        // The hook runs inside the outer Render, while the box is open. Ticks arriving then must
        // find the first tick already marked as done, or they would start the set-up again and
        // open another box.
        fakes.App.DuringBox = [&] {
            if (nested++ == 0) {
                engine->Render();
                engine->Resize();
            }
        };
        engine->Render();
        ASSERT_EQ(fakes.App.Boxes.size(), 1u);
        EXPECT_EQ(fakes.App.Boxes[0].Text, c.Text);
        EXPECT_EQ(fakes.App.Boxes[0].Caption, "Error");
        EXPECT_EQ(fakes.App.Terminates, 1);
        EXPECT_EQ(panel.Calls, c.PanelCalls);
        // The first tick counts as done even though it failed, while GLReady stays false; together
        // they keep later ticks from trying again and from drawing.
        EXPECT_TRUE(fakes.Platform.GLInitDone);
        EXPECT_FALSE(engine->GLReady());

        // Ticks and resizes that still arrive before the loop ends draw nothing.
        engine->Render();
        engine->Resize();
        engine->Render();
        EXPECT_TRUE(fakes.GL.Calls.empty());
        EXPECT_EQ(panel.Calls, c.PanelCalls);
        EXPECT_EQ(fakes.App.Boxes.size(), 1u);

        // No context was made, so destruction must not ask the panel to delete one.
        engine.reset();
        EXPECT_EQ(panel.Calls, c.PanelCalls);
        EXPECT_TRUE(fakes.GL.Calls.empty());
    }
}

// The shorter side of the client area spans -0.5 to 0.5 and the longer one grows in proportion.
// For 337 x 201 the half width is 0.5 * 337 / 201 = 0.838308; for 1 x 1000 the half height is 500.
// If either side is 0 there is no usable ratio, and Resize makes no GL call at all.
TEST_F(EngineTest, ProjectionFollowsTheClientSize) {
    const struct {
        int W, H;
        std::string Frustum;  // empty: the projection is kept
    } kCases[] = {
        {800, 600, "Frustum -0.666667 0.666667 -0.500000 0.500000 1 1000"},
        {600, 800, "Frustum -0.500000 0.500000 -0.666667 0.666667 1 1000"},
        {512, 512, "Frustum -0.500000 0.500000 -0.500000 0.500000 1 1000"},
        {337, 201, "Frustum -0.838308 0.838308 -0.500000 0.500000 1 1000"},
        {1920, 1080, "Frustum -0.888889 0.888889 -0.500000 0.500000 1 1000"},
        {1, 1000, "Frustum -0.500000 0.500000 -500.000000 500.000000 1 1000"},
        {0, 600, ""},
        {800, 0, ""},
        {0, 0, ""},
    };
    Make();
    // Before the first frame there is no context to set anything on.
    Engine->Resize();
    EXPECT_TRUE(Fakes.GL.Calls.empty());
    Tick();
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.W << " x " << c.H);
        Panel.Width = c.W;
        Panel.Height = c.H;
        // Drops the calls of the set-up tick and of earlier sizes, so the comparison covers this
        // Resize alone.
        Fakes.GL.Reset();
        Engine->Resize();
        if (c.Frustum.empty()) {
            EXPECT_TRUE(Fakes.GL.Calls.empty());
        } else {
            const std::vector<std::string> kExpected = {
                "Viewport 0 0 " + std::to_string(c.W) + " " + std::to_string(c.H),
                "MatrixMode 0x1701", "LoadIdentity", c.Frustum};
            EXPECT_EQ(Fakes.GL.Calls, kExpected);
        }
    }
    // The first frame of a panel sets its projection itself.
    TFakePlatform fakes;
    // A separate platform gives this engine a first tick of its own; sharing the fixture's,
    // already done, it would never set up a projection.
    TFakePanel preview;
    preview.Width = 337;
    preview.Height = 201;
    TTumbra engine(&preview, fakes.Platform);
    engine.Render();
    EXPECT_EQ(fakes.GL.Count("Frustum -0.838308 0.838308 -0.500000 0.500000 1 1000"), 1);
    EXPECT_EQ(fakes.GL.Count("Viewport 0 0 337 201"), 1);
}

// Destruction leaves a single log entry: the drums' textures go with the context and are not
// deleted one by one, unlike in SetShowSeconds, where the context lives on.
TEST_F(EngineTest, TeardownDeletesTheContextOnlyWhenOneWasMade) {
    SetTime(10, 37, 20);
    StartSettled(true, false);
    std::size_t start = Fakes.Log.size();
    Engine.reset();
    EXPECT_EQ(LogSince(start), std::vector<std::string>{"Panel DeleteContext"});

    // An engine that never drew touches nothing.
    Make();
    start = Fakes.Log.size();
    Engine.reset();
    EXPECT_TRUE(LogSince(start).empty());
}

}  // namespace
