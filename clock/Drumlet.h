#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Platform.h"
#include "Types.h"

// One drum of the clock: a textured quad that shows a number and turns once, in eleven frames,
// each time the number changes.
class TDrumlet {
  public:
    TDrumlet(const double& position, const bool& twoDigits, IGL& gl, IFaceRaster& raster);
    ~TDrumlet();
    TDrumlet(const TDrumlet&) = delete;
    TDrumlet& operator=(const TDrumlet&) = delete;

    void SetBackColor(const TColor& color);
    void SetFrameColor(const TColor& color);
    void SetFont(TFont* font);
    void SetCaption(const std::string& caption);
    // One frame: starts or continues a turn when the value changes, then draws the quad.
    void ShowValue(const int& value);
    // The same frame for a drum that lies outside the part of the screen being redrawn: the
    // turn goes on exactly as with ShowValue, nothing is drawn.
    void PassValue(const int& value);
    // True when ShowValue(value) would draw exactly what the last draw drew: no turn going on
    // or starting, and the face not painted since that draw.
    bool Still(const int& value) const;
    // The angle, in radians, at which ShowValue(value) would draw the quad now.
    double NextAngle(const int& value) const;
    // The angle of the drum's last frame, drawn or passed; 0 before the first.
    double LastAngle() const { return FLastAngle; }

    // The colour with its red and blue bytes exchanged and its top byte cleared. Not needed
    // with a raster that stores red first, which is the one we paint on.
    static TColor SwapRB(const TColor& color);

    // The number as the face writes it: at least two digits when twoDigits is set.
    static std::string FaceText(int value, bool twoDigits);

    // Read access for tests and benchmarks.
    const std::uint8_t* Pixels() const { return FPixels.get(); }
    // The texture made by the last draw, 0 before the first. The destructor leaves it alone.
    std::uint32_t Texture() const { return FTexture; }
    int Size() const { return FSize; }
    int Value() const { return FValue; }
    int Step() const { return FStep; }
    bool Spinning() const { return FSpinning; }
    // The face was painted since the quad was last drawn, or the quad was never drawn.
    bool Repainted() const { return FRepainted; }
    const std::string& Caption() const { return FCaption; }
    double Position() const { return FPosition; }
    bool TwoDigits() const { return FTwoDigits; }
    const TFont* Font() const { return FFont; }

  private:
    // One frame of the turn; draws the quad when draw is set.
    void Step(const int& value, bool draw);
    void Draw(const double& angle);
    void PaintFace();

    bool FTwoDigits;
    TColor FBackColor = 0;
    TColor FFrameColor = 0;
    double FHalfWidth;
    double FHalfHeight;
    int FSize;
    bool FSpinning;
    double FPosition;
    int FStep;
    int FValue;
    std::string FCaption;
    TFont* FFont;  // borrowed from the engine
    std::unique_ptr<std::uint8_t[]> FPixels;
    std::uint32_t FTexture;
    bool FRepainted;
    // The face was painted since the texture was made from it.
    bool FTextureStale = true;
    double FLastAngle = 0.0;

    IGL& FGL;
    IFaceRaster& FRaster;
};
