#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Drumlet.h"
#include "Exception.h"
#include "Platform.h"
#include "ScreenCare.h"
#include "Types.h"

// How long to wait for the next tick, in milliseconds, at the time now. A clock that has
// something to draw (still is false: a drum turns, a face waits to be shown) ticks again in
// kTickMs. A still clock sleeps until just after the next second begins: that is the next change
// with three drums, and with two the minute changes at one of these seconds. It never sleeps
// more than about a second, so a wall clock set forward, a resume from suspend or a new time
// zone shows within a second.
int TickDelay(const TTimeOfDay& now, bool still);

// Whose first tick sets up an engine's surface. A process that shows one clock has one first
// tick, the process's (TPlatform::GLInitDone), which every engine of the process shares. A clock
// beside it (one on each further monitor) has a first tick of its own, which leaves the
// process's flag as it is.
enum class TFirstTick { OfProcess, OfEngine };

// The clock engine: holds the settings, owns the drums and the panel's OpenGL context, and on
// every tick maps the time of day onto the drums and draws one frame, unless that frame would be
// the one already on screen: a still clock makes no GL call.
class TTumbra {
  public:
    // Loads the settings file; throws Exception when it exists but cannot be read.
    TTumbra(TPanel* host, TPlatform& platform, TFirstTick firstTick = TFirstTick::OfProcess);
    ~TTumbra();
    TTumbra(const TTumbra&) = delete;
    TTumbra& operator=(const TTumbra&) = delete;

    TColor GetBackColor() const { return FBackColor; }
    TColor GetFrameColor() const { return FFrameColor; }
    TFont* GetFont() const { return FFont.get(); }
    bool Get24Hour() const { return F24Hour; }
    bool GetShowSeconds() const { return FShowSeconds; }

    void SetBackColor(const TColor& color);
    void SetFrameColor(const TColor& color);
    void SetFont(TFont* font);
    void Set24Hour(const bool& on);
    void SetShowSeconds(const bool& on);
    // Care for the screen: while on, the whole scene stands moved by ScreenCareShift for the
    // time of day on a circle fitted to the panel, and a tick draws when that place changes.
    // Off, as it starts, the scene stands where it always does.
    void SetScreenCare(bool on);
    bool GetScreenCare() const { return FScreenCare; }

    // One tick. The first tick (the process's, or the engine's own: TFirstTick) sets up the
    // surface and only clears it. A later tick draws when a drum turns or starts a turn, a face was
    // painted since the last frame, the projection was set, or the panel's content was lost;
    // otherwise it makes no GL call at all. When only some drums change (a turn, the face painted
    // at its end) and the panel can show a box alone, the tick redraws and shows only the box those
    // drums cover between the last frame and this one; everything else draws and swaps the whole
    // frame.
    void Render();
    // How long the window may wait before the next tick, read after a tick: kTickMs when a tick
    // now would draw (before the first frame, while a drum turns, a face was painted, the
    // projection changed, the content was lost, or the time moved on since the last tick),
    // otherwise TickDelay's sleep for a still clock. Care for the screen moves the scene at
    // whole seconds only, so the sleep wakes for each of its steps.
    int NextTickDelay();
    // Viewport and projection from the host's client size; the next tick draws.
    void Resize();
    // Writes the settings over the start of the settings file; throws Exception on failure.
    void SaveSettings();

    // Read access for tests, benchmarks and the windows.
    bool GLReady() const { return FGLReady; }
    // The first tick, which sets up the surface, has run.
    bool FirstTickDone() const;
    const std::string& FileName() const { return FFileName; }
    int DrumCount() const { return FShowSeconds ? 3 : 2; }
    const TDrumlet& Drum(int index) const { return *FDrums[index]; }

  private:
    void BuildDrums();
    void DestroyDrums();
    std::string ResolveSettingsPath();
    void LoadSettings();
    bool InitGL();
    bool SetupPixelFormat();
    void SetupCamera();
    // What a tick showing these hour caption and drum values draws: nothing, the drums that
    // reach into a box of the screen, or the whole frame.
    struct TFramePlan {
        enum { None, Box, Whole } Kind = None;
        TBox Area;
        bool Draw[3] = {false, false, false};
    };
    // The hour drum's caption and the drums' values that the time shows.
    struct TFace {
        std::string Caption;
        int Values[3] = {0, 0, 0};
    };
    TFace FaceAt(const TTimeOfDay& now) const;
    TFramePlan PlanFrame(const std::string& caption, const int (&values)[3],
                         const TShift& shift) const;
    // Where care for the screen puts the scene at the time of day: {0, 0} while it is off.
    TShift ShiftAt(const TTimeOfDay& now);

    bool FGLReady;
    TFirstTick FFirstTick;
    // The engine's own first tick has run (TFirstTick::OfEngine).
    bool FOwnFirstTickDone = false;
    bool FShowSeconds = false;
    bool F24Hour = false;
    TColor FFrameColor = 0x1E1E1E;
    TColor FBackColor = 0x0F0F0F;
    std::unique_ptr<TFont> FFont;
    std::string FFileName;
    std::vector<std::unique_ptr<TDrumlet>> FDrums;
    TPanel* FHost;  // borrowed; the window outlives the engine

    TPlatform& FPlatform;
    // Set while a tick runs, so that a tick dispatched by a modal box inside it is turned away.
    bool FRendering = false;
    // The projection was set since the last frame drawn.
    bool FProjectionChanged = false;
    // A colour, the font or the drums changed since the last whole frame.
    bool FSettingsChanged = true;
    // The viewport the projection was set for.
    int FViewWidth = 0, FViewHeight = 0;
    // Care for the screen: on or off, the place the viewport stands moved to, and the circle's
    // path for the panel's size (its radius kept to tell when the size changes it).
    bool FScreenCare = false;
    TShift FShift;
    std::vector<TShift> FCarePath;
    int FCareRadius = -1;
};
