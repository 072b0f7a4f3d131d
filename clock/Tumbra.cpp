#include "Tumbra.h"

#include "Face.h"
#include "FrameBox.h"
#include "GLEnum.h"
#include "Projection.h"

namespace {

constexpr double kDrumSpacing = 2.25;

// Resets a flag when a scope ends, however it ends.
class TFlagGuard {
  public:
    explicit TFlagGuard(bool& flag) : FFlag(flag) { FFlag = true; }
    ~TFlagGuard() { FFlag = false; }
    TFlagGuard(const TFlagGuard&) = delete;
    TFlagGuard& operator=(const TFlagGuard&) = delete;

  private:
    bool& FFlag;
};

}  // namespace

TTumbra::TTumbra(TPanel* host, TPlatform& platform, TFirstTick firstTick)
    : FGLReady(false), FFirstTick(firstTick), FHost(host), FPlatform(platform) {
    FFont = std::make_unique<TFont>();
    FFont->Color = clWhite;
    FFileName = ResolveSettingsPath();
    LoadSettings();
    BuildDrums();
    // The colours paint nothing yet, since a new drum has no font; the font paints every face.
    SetBackColor(FBackColor);
    SetFrameColor(FFrameColor);
    SetFont(FFont.get());
}

TTumbra::~TTumbra() {
    if (FGLReady) {
        // The drums' textures go with the context.
        FHost->DeleteContext();
    }
    DestroyDrums();
    FFont.reset();
    FFileName.clear();
}

void TTumbra::BuildDrums() {
    IGL& gl = *FPlatform.GL;
    IFaceRaster& raster = *FPlatform.Raster;
    if (FShowSeconds) {
        FDrums.push_back(std::make_unique<TDrumlet>(-2 * kDrumSpacing, false, gl, raster));
        FDrums.push_back(std::make_unique<TDrumlet>(0.0, true, gl, raster));
        FDrums.push_back(std::make_unique<TDrumlet>(2 * kDrumSpacing, true, gl, raster));
    } else {
        FDrums.push_back(std::make_unique<TDrumlet>(-kDrumSpacing, false, gl, raster));
        FDrums.push_back(std::make_unique<TDrumlet>(kDrumSpacing, true, gl, raster));
    }
}

void TTumbra::DestroyDrums() {
    // In index order, as they were built.
    for (auto& drum : FDrums) {
        drum.reset();
    }
    FDrums.clear();
}

void TTumbra::SetBackColor(const TColor& color) {
    FSettingsChanged = true;
    FBackColor = color;
    for (auto& drum : FDrums) {
        drum->SetBackColor(FBackColor);
    }
}

void TTumbra::SetFrameColor(const TColor& color) {
    FSettingsChanged = true;
    FFrameColor = color;
    for (auto& drum : FDrums) {
        drum->SetFrameColor(FFrameColor);
    }
}

void TTumbra::SetFont(TFont* font) {
    FSettingsChanged = true;
    if (font != FFont.get()) {
        FFont->Assign(*font);
    }
    for (auto& drum : FDrums) {
        drum->SetFont(FFont.get());
    }
}

void TTumbra::Set24Hour(const bool& on) {
    F24Hour = on;
}

void TTumbra::SetShowSeconds(const bool& on) {
    // Rebuilt even when the value is unchanged: every drum starts again from 0. The old drums'
    // textures are deleted here, in the panel's context (a dialog handler may run while another
    // is current), so that switching back and forth leaves none behind. A drum has a texture
    // only once a frame has drawn it, and the context lives as long as the engine.
    bool current = false;
    for (const auto& drum : FDrums) {
        if (FGLReady && drum->Texture() != 0) {
            if (!current) {
                FHost->MakeCurrent();
                current = true;
            }
            FPlatform.GL->DeleteTexture(drum->Texture());
        }
    }
    DestroyDrums();
    FSettingsChanged = true;
    FShowSeconds = on;
    BuildDrums();
    SetBackColor(FBackColor);
    SetFrameColor(FFrameColor);
    SetFont(FFont.get());
}

void TTumbra::Render() {
    if (FRendering) {
        return;
    }
    TFlagGuard rendering(FRendering);
    IGL& gl = *FPlatform.GL;

    if (!FirstTickDone()) {
        if (InitGL()) {
            Resize();
            gl.Clear(GLEnum::kColorBufferBit);
            gl.Clear(GLEnum::kDepthBufferBit);
            FHost->SwapBuffers();
        } else {
            // No context: no GL call may follow. The loop ends when control returns to it.
            FPlatform.App->Terminate();
        }
        if (FFirstTick == TFirstTick::OfEngine) {
            FOwnFirstTickDone = true;
        } else {
            FPlatform.GLInitDone = true;
        }
        return;
    }
    // Without a context there is nothing to draw on; the application is already ending.
    if (!FGLReady) {
        return;
    }

    const TTimeOfDay now = FPlatform.Clock->Now();
    const TFace face = FaceAt(now);
    const std::string& caption = face.Caption;
    const int(&values)[3] = face.Values;
    const TShift shift = ShiftAt(now);
    const TFramePlan plan = PlanFrame(caption, values, shift);
    if (plan.Kind == TFramePlan::None) {
        return;
    }
    const bool whole = plan.Kind == TFramePlan::Whole;

    FHost->MakeCurrent();
    if (shift != FShift) {
        // The whole scene moves with the viewport; the strip it leaves is cleared below.
        gl.Viewport(shift.X, shift.Y, FViewWidth, FViewHeight);
        FShift = shift;
    }
    if (!whole) {
        gl.Scissor(plan.Area.X, plan.Area.Y, plan.Area.Width, plan.Area.Height);
        gl.Enable(GLEnum::kScissorTest);
    }
    gl.Clear(GLEnum::kColorBufferBit);
    gl.Clear(GLEnum::kDepthBufferBit);
    SetupCamera();

    // The caption goes first, so that a face repainted for it already shows the new form.
    FDrums[0]->SetCaption(caption);
    for (int i = 0; i < DrumCount(); ++i) {
        if (whole || plan.Draw[i]) {
            FDrums[i]->ShowValue(values[i]);
        } else {
            FDrums[i]->PassValue(values[i]);
        }
    }
    if (whole) {
        FHost->SwapBuffers();
        FProjectionChanged = false;
        FSettingsChanged = false;
    } else {
        gl.Disable(GLEnum::kScissorTest);
        FHost->ShowBox(plan.Area);
    }
}

bool TTumbra::FirstTickDone() const {
    return FFirstTick == TFirstTick::OfEngine ? FOwnFirstTickDone : FPlatform.GLInitDone;
}

int TickDelay(const TTimeOfDay& now, bool still) {
    if (!still) {
        return kTickMs;
    }
    return 1000 - now.Millisecond + kWakeAfterMs;
}

int TTumbra::NextTickDelay() {
    if (!FirstTickDone() || !FGLReady) {
        return kTickMs;
    }
    const TTimeOfDay now = FPlatform.Clock->Now();
    const TFace face = FaceAt(now);
    return TickDelay(now,
                     PlanFrame(face.Caption, face.Values, ShiftAt(now)).Kind == TFramePlan::None);
}

TTumbra::TFace TTumbra::FaceAt(const TTimeOfDay& now) const {
    const int h = now.Hour;
    TFace face;
    face.Caption = F24Hour ? "" : (h >= 12 ? "PM" : "AM");
    face.Values[0] = F24Hour ? h : (h % 12 == 0 ? 12 : h % 12);
    face.Values[1] = now.Minute;
    face.Values[2] = now.Second;
    return face;
}

void TTumbra::SetScreenCare(bool on) {
    FScreenCare = on;
}

TShift TTumbra::ShiftAt(const TTimeOfDay& now) {
    if (!FScreenCare) {
        return {};
    }
    const int radius = ScreenCareRadius(FViewWidth, FViewHeight);
    if (radius != FCareRadius) {
        FCarePath = ScreenCarePath(radius);
        FCareRadius = radius;
    }
    return ScreenCareShift(FCarePath, now);
}

TTumbra::TFramePlan TTumbra::PlanFrame(const std::string& caption, const int (&values)[3],
                                       const TShift& shift) const {
    TFramePlan plan;
    bool changed = false;
    bool changing[3] = {false, false, false};
    for (int i = 0; i < DrumCount(); ++i) {
        changing[i] = !FDrums[i]->Still(values[i]);
        changed = changed || changing[i];
    }
    // The screen may not show the last frame, or more than the drums' turns and faces changed.
    if (FPlatform.DrawEveryTick || FProjectionChanged || FSettingsChanged || FHost->ContentLost() ||
        caption != FDrums[0]->Caption() || shift != FShift) {
        plan.Kind = TFramePlan::Whole;
        return plan;
    }
    if (!changed) {
        return plan;
    }
    const int w = FViewWidth, h = FViewHeight;
    if (!FHost->CanShowBox() || FHost->ClientWidth() != w || FHost->ClientHeight() != h) {
        plan.Kind = TFramePlan::Whole;
        return plan;
    }
    // What changes on the screen: where each changing drum was in the last frame and where it
    // is in this one.
    TBox next[3];
    for (int i = 0; i < DrumCount(); ++i) {
        const double position = FDrums[i]->Position();
        next[i] = DrumBox(w, h, position, FDrums[i]->NextAngle(values[i]), shift.X, shift.Y);
        if (changing[i]) {
            const TBox last = DrumBox(w, h, position, FDrums[i]->LastAngle(), shift.X, shift.Y);
            plan.Area = plan.Area.Union(last).Union(next[i]);
        }
    }
    // Most of the screen: one whole frame costs less than a box nearly as large. (A box with
    // nothing in it only comes with drums out of view, which no window shape gives.)
    if (plan.Area.Empty() || 2 * plan.Area.Area() > static_cast<long long>(w) * h) {
        plan.Kind = TFramePlan::Whole;
        return plan;
    }
    plan.Kind = TFramePlan::Box;
    // Every drum that reaches into the box is drawn again there, so that the box holds exactly
    // what the whole frame would.
    for (int i = 0; i < DrumCount(); ++i) {
        plan.Draw[i] = next[i].Intersects(plan.Area);
    }
    return plan;
}

bool TTumbra::InitGL() {
    FGLReady = SetupPixelFormat();
    if (FGLReady) {
        FHost->CreateContext();
        FPlatform.GL->ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    }
    return FGLReady;
}

bool TTumbra::SetupPixelFormat() {
    IApplication& app = *FPlatform.App;
    if (!FHost->SetPixelFormat()) {
        app.MessageBox("-> SetPixelFormat <-", "Error");
        return false;
    }
    TPixelFormat format;
    if (!FHost->DescribePixelFormat(format)) {
        app.MessageBox("-> DescribePixelFormat <-", "Error");
        return false;
    }
    // A format drawn through a palette, or one of fewer than 24 colour bits, is the palette
    // display of old.
    if (format.NeedsPalette || format.RedBits + format.GreenBits + format.BlueBits < 24) {
        app.MessageBox("-> Need palette <-", "Error");
        return false;
    }
    return true;
}

void TTumbra::Resize() {
    // No context before the first frame or after a failed set-up: nothing to set.
    if (!FGLReady) {
        return;
    }
    const int w = FHost->ClientWidth();
    const int h = FHost->ClientHeight();
    TFrustum f;
    // An empty client area keeps the previous projection.
    if (!FrustumFor(w, h, f)) {
        return;
    }
    FHost->MakeCurrent();
    IGL& gl = *FPlatform.GL;
    gl.Viewport(0, 0, w, h);
    // The next tick moves the viewport to the place for the new size.
    FShift = {};
    gl.MatrixMode(GLEnum::kProjection);
    gl.LoadIdentity();
    gl.Frustum(f.Left, f.Right, f.Bottom, f.Top, Camera::kNear, Camera::kFar);
    FViewWidth = w;
    FViewHeight = h;
    FProjectionChanged = true;
}

void TTumbra::SetupCamera() {
    IGL& gl = *FPlatform.GL;
    gl.MatrixMode(GLEnum::kModelView);
    gl.LoadIdentity();
    gl.LookAt(Camera::kEyeDistance, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0);
    gl.Enable(GLEnum::kDepthTest);
    gl.Enable(GLEnum::kNormalize);
}
