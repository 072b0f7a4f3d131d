#include "Drumlet.h"

#include "Face.h"
#include "GLEnum.h"
#include "Projection.h"

#include <cmath>
#include <numbers>

TDrumlet::TDrumlet(const double& position, const bool& twoDigits, IGL& gl, IFaceRaster& raster)
    : FTwoDigits(twoDigits),
      FHalfWidth(Drum::kHalfWidth),
      FHalfHeight(Drum::kHalfHeight),
      FSize(Drum::kFaceSize),
      FSpinning(false),
      FPosition(position),
      FStep(0),
      FValue(0),
      FCaption(""),
      FFont(nullptr),
      // Left uncleared: nothing reads it before the first font paints it.
      FPixels(new std::uint8_t[static_cast<std::size_t>(FSize) * FSize * 3]),
      FTexture(0),
      FRepainted(true),
      FGL(gl),
      FRaster(raster) {
    PaintFace();
}

// The last texture is not deleted here: the engine may have released its context already, and
// the context takes its textures with it.
TDrumlet::~TDrumlet() = default;

void TDrumlet::SetBackColor(const TColor& color) {
    FBackColor = color;
    PaintFace();
}

void TDrumlet::SetFrameColor(const TColor& color) {
    FFrameColor = color;
    PaintFace();
}

void TDrumlet::SetFont(TFont* font) {
    FFont = font;
    PaintFace();
}

void TDrumlet::SetCaption(const std::string& caption) {
    if (caption != FCaption) {
        FCaption = caption;
        PaintFace();
    }
}

void TDrumlet::ShowValue(const int& value) {
    Step(value, true);
}

void TDrumlet::PassValue(const int& value) {
    Step(value, false);
}

void TDrumlet::Step(const int& value, bool draw) {
    FLastAngle = NextAngle(value);
    if (value != FValue) {
        // A value that arrives during a turn only changes where the turn ends.
        FSpinning = true;
        FValue = value;
    }
    if (draw) {
        Draw(FLastAngle);
    }
    if (FSpinning) {
        FStep = FStep + 1;
        if (FStep >= Turn::kFrames) {
            FSpinning = false;
            FStep = 0;
            PaintFace();
        }
    }
}

double TDrumlet::NextAngle(const int& value) const {
    return (FSpinning || value != FValue) ? FStep * 2.0 * std::numbers::pi * Turn::kStepFraction
                                          : 0.0;
}

bool TDrumlet::Still(const int& value) const {
    return !FRepainted && !FSpinning && value == FValue;
}

void TDrumlet::Draw(const double& angle) {
    FRepainted = false;
    // The texture made from the face is drawn again as long as the face stays as it was: a new
    // texture costs the driver an allocation, clearing and converting a megabyte every frame.
    if (FTexture != 0 && !FTextureStale) {
        FGL.BindTexture(GLEnum::kTexture2D, FTexture);
    } else {
        if (FTexture != 0) {
            FGL.DeleteTexture(FTexture);
        }
        FTexture = FGL.GenTexture();
        FGL.BindTexture(GLEnum::kTexture2D, FTexture);
        FGL.TexImage2D(GLEnum::kTexture2D, 0, 3, FSize, FSize, 0, GLEnum::kRGB,
                       GLEnum::kUnsignedByte, FPixels.get());
        FTextureStale = false;
    }
    FGL.TexParameteri(GLEnum::kTexture2D, GLEnum::kTextureMagFilter, GLEnum::kLinear);
    FGL.TexParameteri(GLEnum::kTexture2D, GLEnum::kTextureMinFilter, GLEnum::kLinear);
    FGL.TexEnvf(GLEnum::kTextureEnv, GLEnum::kTextureEnvMode,
                static_cast<float>(GLEnum::kModulate));
    FGL.Enable(GLEnum::kTexture2D);

    // The picture's corners, in the order of the quad's: its top row (t = 1) along the edge that
    // is at the top at rest.
    static constexpr double kTexCoords[4][2] = {{0.0, 1.0}, {1.0, 1.0}, {1.0, 0.0}, {0.0, 0.0}};
    const TQuad quad = DrumQuad(FHalfWidth, FHalfHeight, angle);

    FGL.PushMatrix();
    FGL.Translated(0.0, FPosition, 0.0);
    FGL.Color3d(1.0, 1.0, 1.0);
    FGL.Begin(GLEnum::kQuads);
    for (int i = 0; i < 4; ++i) {
        const TScenePoint& n = quad.Normal;
        const TScenePoint& p = quad.Corners[i];
        FGL.Normal3d(n.X, n.Y, n.Z);
        FGL.TexCoord2d(kTexCoords[i][0], kTexCoords[i][1]);
        FGL.Vertex3d(p.X, p.Y, p.Z);
    }
    FGL.End();
    FGL.Disable(GLEnum::kTexture2D);
    FGL.PopMatrix();
}

TColor TDrumlet::SwapRB(const TColor& color) {
    return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}

std::string TDrumlet::FaceText(int value, bool twoDigits) {
    std::string text = std::to_string(value);
    if (twoDigits && value >= 0 && value <= 9) {
        text.insert(text.begin(), '0');
    }
    return text;
}

void TDrumlet::PaintFace() {
    if (FFont == nullptr) {
        return;
    }
    const int s = FSize;
    FRaster.Begin(s);
    // Our raster stores red first, like the texture, so the colours go in without SwapRB.
    FRaster.FillRect(0, 0, s, s, FFrameColor);
    using namespace FaceLayout;
    FRaster.FillRect(kFrameSide, kFrameTopBottom, s - kFrameSide, s - kFrameTopBottom, FBackColor);

    const int h = FRaster.SetFont(*FFont, kCaptionHeight);
    FRaster.TextOut(s - kCaptionRight, s - kCaptionBottom - h, FCaption, FFont->Color,
                    TTextAlign::Right);

    const int bigH = FRaster.SetFont(*FFont, s * kDigitsTenths / 10);
    FRaster.TextOut(s / 2, (s - bigH) / 2, FaceText(FValue, FTwoDigits), FFont->Color,
                    TTextAlign::Center);

    FRaster.CopyBottomUp(FPixels.get());
    FRaster.End();
    FRepainted = true;
    FTextureStale = true;
}
