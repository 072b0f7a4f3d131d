#include "Tumbra.h"

#include <GL/gl.h>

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

TTumbra::TTumbra(TPanel* host, TPlatform& platform)
    : FGLReady(false), FHost(host), FPlatform(platform) {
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
    FBackColor = color;
    for (auto& drum : FDrums) {
        drum->SetBackColor(FBackColor);
    }
}

void TTumbra::SetFrameColor(const TColor& color) {
    FFrameColor = color;
    for (auto& drum : FDrums) {
        drum->SetFrameColor(FFrameColor);
    }
}

void TTumbra::SetFont(TFont* font) {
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

    if (!FPlatform.GLInitDone) {
        if (InitGL()) {
            Resize();
            gl.Clear(GL_COLOR_BUFFER_BIT);
            gl.Clear(GL_DEPTH_BUFFER_BIT);
            FHost->SwapBuffers();
        } else {
            // No context: no GL call may follow. The loop ends when control returns to it.
            FPlatform.App->Terminate();
        }
        FPlatform.GLInitDone = true;
        return;
    }
    // Without a context there is nothing to draw on; the application is already ending.
    if (!FGLReady) {
        return;
    }

    const TTimeOfDay now = FPlatform.Clock->Now();
    const int h = now.Hour;
    const std::string caption = F24Hour ? "" : (h >= 12 ? "PM" : "AM");
    const int values[3] = {F24Hour ? h : (h % 12 == 0 ? 12 : h % 12), now.Minute, now.Second};
    // A drum that keeps its caption and value and does not turn would only draw its last
    // picture again.
    if (!FrameDue(caption, values)) {
        return;
    }

    FHost->MakeCurrent();

    gl.Clear(GL_COLOR_BUFFER_BIT);
    gl.Clear(GL_DEPTH_BUFFER_BIT);
    SetupCamera();

    // The caption goes first, so that a face repainted for it already shows the new form.
    FDrums[0]->SetCaption(caption);
    for (int i = 0; i < DrumCount(); ++i) {
        FDrums[i]->ShowValue(values[i]);
    }
    FHost->SwapBuffers();
    FProjectionChanged = false;
}

bool TTumbra::FrameDue(const std::string& caption, const int (&values)[3]) const {
    if (FPlatform.DrawEveryTick || FProjectionChanged || FHost->ContentLost()) {
        return true;
    }
    if (caption != FDrums[0]->Caption()) {
        return true;
    }
    for (int i = 0; i < DrumCount(); ++i) {
        if (!FDrums[i]->Still(values[i])) {
            return true;
        }
    }
    return false;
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
    // Fewer than 24 colour bits is the palette display of old.
    if (format.RedBits + format.GreenBits + format.BlueBits < 24) {
        app.MessageBox("-> Need palette <-", "Error");
        return false;
    }
    return true;
}

bool TTumbra::FrustumFor(int width, int height, TFrustum& frustum) {
    if (width <= 0 || height <= 0) {
        return false;
    }
    const double r = static_cast<double>(height) / width;
    if (r >= 1.0) {
        frustum = {-0.5, 0.5, -0.5 * r, 0.5 * r};
    } else {
        frustum = {-0.5 / r, 0.5 / r, -0.5, 0.5};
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
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadIdentity();
    gl.Frustum(f.Left, f.Right, f.Bottom, f.Top, 1.0, 1000.0);
    FProjectionChanged = true;
}

void TTumbra::SetupCamera() {
    IGL& gl = *FPlatform.GL;
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadIdentity();
    gl.LookAt(10.5, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0);
    gl.Enable(GL_DEPTH_TEST);
    gl.Enable(GL_NORMALIZE);
}
