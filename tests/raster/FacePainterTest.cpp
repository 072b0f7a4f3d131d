// Drum faces painted for real, through a drum and the Qt raster, and read back from the drum's
// buffer.

#include <QDir>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "clock/Drumlet.h"
#include "fakes/Fakes.h"
#include "platform/qt/FaceRaster.h"

namespace {

constexpr int kSize = 512;
constexpr std::size_t kRowBytes = 3 * kSize;

struct TRgb {
    int R, G, B;
    bool operator==(const TRgb&) const = default;
};

std::ostream& operator<<(std::ostream& os, const TRgb& c) {
    char text[16];
    std::snprintf(text, sizeof text, "%02X %02X %02X", c.R, c.G, c.B);
    return os << text;
}

TRgb RgbOf(TColor c) {
    return {int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)};
}

// Ink: the pixels that differ from a colour, within a rectangle of the picture (right and
// bottom excluded).
struct TBox {
    int Left = kSize, Top = kSize, Right = -1, Bottom = -1;  // inclusive; Right < 0: no ink
    bool Empty() const { return Right < 0; }
};

struct TFaceSetup {
    bool TwoDigits = true;
    int Value = 0;
    std::string Caption;
    TColor Back = 0x0F0F0F;
    TColor Frame = 0x1E1E1E;
    TFont Font = [] {
        TFont f;
        f.Color = clWhite;
        return f;
    }();
};

class FaceTest : public ::testing::Test {
  protected:
    TRecordingGL GL;
    TQtFaceRaster Raster;

    // A drum painted as the engine would: colours, font, caption, then a whole turn to the value.
    std::unique_ptr<TDrumlet> Paint(TFaceSetup& face) {
        auto drum = std::make_unique<TDrumlet>(0.0, face.TwoDigits, GL, Raster);
        drum->SetBackColor(face.Back);
        drum->SetFrameColor(face.Frame);
        drum->SetFont(&face.Font);
        drum->SetCaption(face.Caption);
        if (face.Value != 0) {
            for (int k = 0; k < 11; ++k) {
                drum->ShowValue(face.Value);
            }
        }
        EXPECT_EQ(drum->Value(), face.Value);
        EXPECT_FALSE(drum->Spinning());
        return drum;
    }

    // A pixel of the picture, x to the right and y downwards from the top-left, read from the
    // drum's buffer, whose rows run bottom first.
    static TRgb At(const TDrumlet& drum, int x, int y) {
        const std::uint8_t* p = drum.Pixels() + kRowBytes * (kSize - 1 - y) + 3 * x;
        return {p[0], p[1], p[2]};
    }

    static TBox Ink(const TDrumlet& drum, TColor background, int left, int top, int right,
                    int bottom) {
        TBox box;
        const TRgb bg = RgbOf(background);
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                if (!(At(drum, x, y) == bg)) {
                    box.Left = std::min(box.Left, x);
                    box.Right = std::max(box.Right, x);
                    box.Top = std::min(box.Top, y);
                    box.Bottom = std::max(box.Bottom, y);
                }
            }
        }
        return box;
    }

    // The picture as an image, top row first.
    static QImage Picture(const TDrumlet& drum) {
        QImage image(kSize, kSize, QImage::Format_RGB888);
        for (int y = 0; y < kSize; ++y) {
            std::memcpy(image.scanLine(y), drum.Pixels() + kRowBytes * (kSize - 1 - y), kRowBytes);
        }
        return image;
    }

    // The ascent of the digits' font, whose cell top lies at y = 51.
    static int DigitAscent(const TFont& font) {
        return QFontMetrics(TQtFaceRaster::FontForCell(font, 409)).ascent();
    }
};

TEST_F(FaceTest, TestFontIsDejaVuSans) {
    const QFontInfo info(TQtFaceRaster::FontForCell(TFont{}, 40));
    ASSERT_EQ(info.family().toStdString(), "DejaVu Sans")
        << "install fonts-dejavu-core (scripts/install-deps.sh does)";
}

TEST_F(FaceTest, FontCellHeightIsTheHeightAskedFor) {
    TFont bold;
    bold.Style = fsBold;
    for (const TFont& font : {TFont{}, bold}) {
        SCOPED_TRACE(font.Style == fsBold ? "bold" : "regular");
        for (int h = 10; h <= 450; ++h) {
            const QFontMetrics m(TQtFaceRaster::FontForCell(font, h));
            EXPECT_LE(std::abs(m.ascent() + m.descent() - h), 1) << "height " << h;
        }
        // The two heights a face uses come out exactly with this face.
        for (int h : {40, 409}) {
            const QFontMetrics m(TQtFaceRaster::FontForCell(font, h));
            EXPECT_EQ(m.ascent() + m.descent(), h);
        }
    }
}

TEST_F(FaceTest, FrameAndPanelWithTheDefaultColours) {
    TFaceSetup face;
    face.Value = 88;
    face.Caption = "PM";
    const auto drum = Paint(face);
    const TRgb frame{0x1E, 0x1E, 0x1E};
    const TRgb back{0x0F, 0x0F, 0x0F};
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const bool inFrame = x < 45 || x >= 467 || y < 30 || y >= 482;
            if (inFrame) {
                ASSERT_EQ(At(*drum, x, y), frame) << "x " << x << " y " << y;
            }
        }
    }
    // The panel's corners, just inside the frame.
    const struct { int X, Y; } kCorners[] = {{45, 30}, {466, 30}, {45, 481}, {466, 481}};
    for (const auto& c : kCorners) {
        EXPECT_EQ(At(*drum, c.X, c.Y), back) << "x " << c.X << " y " << c.Y;
    }
    // Buffer rows 0 to 29 and 482 to 511 hold nothing but the frame.
    for (int row : {0, 29, 482, 511}) {
        for (std::size_t i = 0; i < kRowBytes; ++i) {
            ASSERT_EQ(drum->Pixels()[kRowBytes * row + i], 0x1E) << "row " << row;
        }
    }
}

TEST_F(FaceTest, ColoursBecomeRedGreenBlueBytes) {
    const struct {
        const char* Name;
        TColor Frame, Back, Text;
        TRgb FrameBytes, BackBytes, TextBytes;
    } kCases[] = {
        {"red frame, blue panel, green text",
         0x000000FF,
         0x00FF0000,
         0x0000FF00,
         {0xFF, 0, 0},
         {0, 0, 0xFF},
         {0, 0xFF, 0}},
        {"top bytes set",
         0xFF00000F,
         0x80123456,
         0x01ABCDEF,
         {0x0F, 0, 0},
         {0x56, 0x34, 0x12},
         {0xEF, 0xCD, 0xAB}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Name);
        TFaceSetup face;
        face.Frame = c.Frame;
        face.Back = c.Back;
        face.Font.Color = c.Text;
        face.TwoDigits = false;
        face.Value = 8;
        const auto drum = Paint(face);
        EXPECT_EQ(At(*drum, 0, 0), c.FrameBytes);
        EXPECT_EQ(At(*drum, 511, 511), c.FrameBytes);
        EXPECT_EQ(At(*drum, 45, 30), c.BackBytes);
        // The middle of a stroke is the text colour itself, not a blend: the crossing of the
        // eight lies on the centre line.
        int solid = 0;
        for (int y = 100; y < 400; ++y) {
            solid += At(*drum, 256, y) == c.TextBytes ? 1 : 0;
        }
        EXPECT_GT(solid, 20);
    }
}

TEST_F(FaceTest, BufferRowsRunFromTheBottomOfThePicture) {
    TFaceSetup face;
    face.TwoDigits = false;  // a narrow "0", clear of the caption's columns
    face.Caption = "AM";
    const auto drum = Paint(face);
    // The buffer is the raster's picture, red, green and blue a pixel, with its rows in reverse
    // order.
    const QImage picture = Raster.Image().convertToFormat(QImage::Format_RGB888);
    for (int i = 0; i < kSize; ++i) {
        ASSERT_EQ(std::memcmp(drum->Pixels() + kRowBytes * i, picture.constScanLine(kSize - 1 - i),
                              kRowBytes),
                  0)
            << "buffer row " << i;
    }
    // The caption, at the foot of the picture, lies in the first rows of the buffer.
    int captionRows = 0;
    for (int row = 0; row < kSize; ++row) {
        const std::uint8_t* p = drum->Pixels() + kRowBytes * row + 3 * 400;
        bool ink = false;
        for (int x = 400; x < 449; ++x, p += 3) {
            ink = ink || p[0] > 0x80;
        }
        if (ink) {
            EXPECT_GE(row, kSize - 1 - 478) << "buffer row " << row;
            EXPECT_LE(row, kSize - 1 - 439) << "buffer row " << row;
            ++captionRows;
        }
    }
    EXPECT_GT(captionRows, 15);
}

TEST_F(FaceTest, DigitsAreCentredWithTheirCellTopAt51) {
    // Centred by their advance: only strings whose glyphs are symmetric have their ink centred
    // as well ("47" does not).
    const struct {
        bool TwoDigits;
        int Value;
    } kSymmetric[] = {{false, 0}, {true, 0}, {false, 8}, {true, 8}, {false, 88}, {false, 100}};
    const int baseline = 51 + DigitAscent(TFont{});
    for (const auto& c : kSymmetric) {
        SCOPED_TRACE(TDrumlet::FaceText(c.Value, c.TwoDigits));
        TFaceSetup face;
        face.TwoDigits = c.TwoDigits;
        face.Value = c.Value;
        const auto drum = Paint(face);
        const TBox ink = Ink(*drum, face.Back, 45, 30, 467, 482);
        ASSERT_FALSE(ink.Empty());
        EXPECT_NEAR((ink.Left + ink.Right + 1) / 2.0, 256.0, 2.0);
        // Round glyphs overshoot the baseline by a few pixels at this size.
        EXPECT_GE(ink.Bottom, baseline - 1);
        EXPECT_LE(ink.Bottom, baseline + 5);
    }
    // Flat-bottomed digits stand exactly on the baseline, whatever their widths.
    for (int value : {1, 7, 47, 11}) {
        SCOPED_TRACE(value);
        TFaceSetup face;
        face.TwoDigits = false;
        face.Value = value;
        const auto drum = Paint(face);
        EXPECT_EQ(Ink(*drum, face.Back, 45, 30, 467, 482).Bottom, baseline - 1);
    }
}

TEST_F(FaceTest, CaptionEndsAtTheRightEdgeAndSitsInItsCell) {
    TBox boxes[2];
    const char* kCaptions[] = {"AM", "PM"};
    for (int i = 0; i < 2; ++i) {
        TFaceSetup face;
        face.Value = 0;
        face.TwoDigits = false;
        face.Caption = kCaptions[i];
        const auto drum = Paint(face);
        boxes[i] = Ink(*drum, face.Back, 45, 400, 467, 482);
        SCOPED_TRACE(kCaptions[i]);
        ASSERT_FALSE(boxes[i].Empty());
        // The advance ends at x = 449; the last glyph keeps a little side bearing.
        EXPECT_LE(boxes[i].Right, 448);
        EXPECT_GE(boxes[i].Right, 443);
        // Capitals stand on the baseline of a 40-pixel cell whose top is at y = 439.
        EXPECT_GE(boxes[i].Top, 439);
        EXPECT_EQ(boxes[i].Bottom, 439 + 32 - 1);
    }
    EXPECT_EQ(boxes[0].Right, boxes[1].Right);
    EXPECT_NE(boxes[0].Left, boxes[1].Left);
}

TEST_F(FaceTest, EmptyCaptionLeavesItsAreaInTheBackgroundColour) {
    for (const char* caption : {"", "AM"}) {
        TFaceSetup face;
        face.Value = 12;
        face.TwoDigits = false;
        face.Caption = caption;
        const auto drum = Paint(face);
        const TBox ink = Ink(*drum, face.Back, 45, 439, 467, 482);
        EXPECT_EQ(ink.Empty(), std::string(caption).empty()) << "caption \"" << caption << "\"";
    }
}

// The reference faces are checked in under tests/raster/reference. They were painted on Debian 12
// with the DejaVu fonts of fonts-dejavu-core and Qt 6.4; the same fonts and the same rasteriser
// give the same bytes, so the comparison is exact. TUMBRA_REGENERATE_REFERENCES=1 rewrites them.
TEST_F(FaceTest, ReferenceFaces) {
    const bool regenerate = qEnvironmentVariable("TUMBRA_REGENERATE_REFERENCES") == "1";
    struct TCase {
        const char* Name;
        TFaceSetup Face;
    };
    TCase cases[3];
    cases[0].Name = "hour-12-pm";
    cases[0].Face.TwoDigits = false;
    cases[0].Face.Value = 12;
    cases[0].Face.Caption = "PM";
    cases[1].Name = "minute-05-bold-colours";
    cases[1].Face.Value = 5;
    cases[1].Face.Back = 0x00802010;
    cases[1].Face.Frame = 0x0000C0FF;
    cases[1].Face.Font.Style = fsBold;
    cases[1].Face.Font.Color = 0x0000FF00;
    cases[2].Name = "hour-7-am-serif";
    cases[2].Face.TwoDigits = false;
    cases[2].Face.Value = 7;
    cases[2].Face.Caption = "AM";
    cases[2].Face.Font.Name = "DejaVu Serif";
    cases[2].Face.Font.Color = 0x0040E0FF;

    const QString dir = QStringLiteral(TUMBRA_SOURCE_DIR "/tests/raster/reference/");
    for (auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QImage actual = Picture(*Paint(c.Face));
        const QString path = dir + c.Name + ".png";
        if (regenerate) {
            ASSERT_TRUE(actual.save(path)) << path.toStdString();
            continue;
        }
        QImage expected(path);
        ASSERT_FALSE(expected.isNull())
            << path.toStdString() << " is missing; TUMBRA_REGENERATE_REFERENCES=1 writes it";
        expected = expected.convertToFormat(QImage::Format_RGB888);
        ASSERT_EQ(expected.size(), actual.size());
        int differing = 0;
        int worst = 0;
        for (int y = 0; y < kSize; ++y) {
            const uchar* a = actual.constScanLine(y);
            const uchar* e = expected.constScanLine(y);
            for (std::size_t i = 0; i < kRowBytes; i += 3) {
                const int d = std::max({std::abs(a[i] - e[i]), std::abs(a[i + 1] - e[i + 1]),
                                        std::abs(a[i + 2] - e[i + 2])});
                differing += d != 0 ? 1 : 0;
                worst = std::max(worst, d);
            }
        }
        if (differing != 0) {
            const QString saved = QDir::current().absoluteFilePath(QString(c.Name) + ".actual.png");
            actual.save(saved);
            ADD_FAILURE() << differing << " pixels differ, by up to " << worst
                          << "; the face painted now is in " << saved.toStdString();
        }
    }
    if (regenerate) {
        GTEST_SKIP() << "reference faces written to " << dir.toStdString();
    }
}

}  // namespace
