#pragma once

#include <QFont>
#include <QImage>

#include <map>
#include <memory>
#include <tuple>

#include "clock/Platform.h"

class QPainter;

// Drum faces painted with QPainter into an RGB32 image, whose spans Qt fills and blends on its
// fast paths (an RGB888 image goes through generic conversions, on the thread pool); the copy
// into the drum's buffer takes red, green and blue from each pixel, rows bottom first.
class TQtFaceRaster final : public IFaceRaster {
  public:
    TQtFaceRaster();
    ~TQtFaceRaster() override;

    void Begin(int size) override;
    void FillRect(int left, int top, int right, int bottom, TColor color) override;
    int SetFont(const TFont& font, int cellHeight) override;
    void TextOut(int x, int y, const std::string& text, TColor color, TTextAlign align) override;
    void CopyBottomUp(std::uint8_t* pixels) override;
    void End() override;

    // The toolkit font whose ascent plus descent is the given cell height, or as close to it as
    // the face allows.
    static QFont FontForCell(const TFont& font, int cellHeight);

    const QImage& Image() const { return FImage; }

  private:
    QImage FImage;
    std::unique_ptr<QPainter> FPainter;
    QFont FFont;
    int FAscent = 0;
    // Finding the pixel size for a cell measures several sizes; a face is painted with the same
    // two heights over and over.
    std::map<std::tuple<std::string, int, int>, std::pair<QFont, int>> FFontCache;
};
