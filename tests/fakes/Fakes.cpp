#include "Fakes.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "clock/Exception.h"
#include "clock/SettingsFile.h"

namespace {

[[gnu::format(printf, 1, 2)]] std::string Format(const char* fmt, ...) {
    char buffer[256];
    std::va_list args;
    va_start(args, fmt);
    std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    return buffer;
}

}  // namespace

void TRecordingGL::Record(std::string call) {
    if (Log != nullptr) {
        Log->push_back("GL " + call);
    }
    Calls.push_back(std::move(call));
}

int TRecordingGL::Count(const std::string& prefix) const {
    return static_cast<int>(std::count_if(Calls.begin(), Calls.end(), [&](const std::string& c) {
        return c.compare(0, prefix.size(), prefix) == 0;
    }));
}

void TRecordingGL::Clear(std::uint32_t mask) {
    Record(Format("Clear %#x", mask));
}
void TRecordingGL::ClearColor(float r, float g, float b, float a) {
    Record(Format("ClearColor %g %g %g %g", r, g, b, a));
}
void TRecordingGL::Viewport(int x, int y, int w, int h) {
    Record(Format("Viewport %d %d %d %d", x, y, w, h));
}
void TRecordingGL::Scissor(int x, int y, int w, int h) {
    Record(Format("Scissor %d %d %d %d", x, y, w, h));
}
void TRecordingGL::MatrixMode(std::uint32_t mode) {
    Record(Format("MatrixMode %#x", mode));
}
void TRecordingGL::LoadIdentity() {
    Record("LoadIdentity");
}
void TRecordingGL::Frustum(double l, double r, double b, double t, double n, double f) {
    Record(Format("Frustum %.6f %.6f %.6f %.6f %g %g", l, r, b, t, n, f));
}
void TRecordingGL::LookAt(double ex, double ey, double ez, double cx, double cy, double cz,
                          double ux, double uy, double uz) {
    Record(Format("LookAt %g %g %g %g %g %g %g %g %g", ex, ey, ez, cx, cy, cz, ux, uy, uz));
}
void TRecordingGL::Enable(std::uint32_t cap) {
    Record(Format("Enable %#x", cap));
}
void TRecordingGL::Disable(std::uint32_t cap) {
    Record(Format("Disable %#x", cap));
}
std::uint32_t TRecordingGL::GenTexture() {
    const std::uint32_t name = NextTexture++;
    LiveTextures.push_back(name);
    Record(Format("GenTexture %u", name));
    return name;
}
void TRecordingGL::DeleteTexture(std::uint32_t name) {
    std::erase(LiveTextures, name);
    Record(Format("DeleteTexture %u", name));
}
void TRecordingGL::BindTexture(std::uint32_t target, std::uint32_t name) {
    FBound = name;
    // A texture keeps the face it was made from.
    const auto it = FTextureFaces.find(name);
    FLastPixels = it != FTextureFaces.end() ? it->second.first : nullptr;
    FLastFace = it != FTextureFaces.end() ? it->second.second : 0;
    Record(Format("BindTexture %#x %u", target, name));
}
void TRecordingGL::TexImage2D(std::uint32_t target, int level, int internalFormat, int width,
                              int height, int border, std::uint32_t format, std::uint32_t type,
                              const void* pixels) {
    FLastPixels = pixels;
    FLastFace = 0;
    if (pixels != nullptr) {
        std::memcpy(&FLastFace, pixels, sizeof FLastFace);
    }
    FTextureFaces[FBound] = {FLastPixels, FLastFace};
    Record(Format("TexImage2D %#x %d %d %d %d %d %#x %#x", target, level, internalFormat, width,
                  height, border, format, type));
}
void TRecordingGL::TexParameteri(std::uint32_t target, std::uint32_t name, int value) {
    Record(Format("TexParameteri %#x %#x %#x", target, name, value));
}
void TRecordingGL::TexEnvf(std::uint32_t target, std::uint32_t name, float value) {
    Record(Format("TexEnvf %#x %#x %g", target, name, value));
}
void TRecordingGL::PushMatrix() {
    Record("PushMatrix");
}
void TRecordingGL::PopMatrix() {
    Record("PopMatrix");
    FTranslateY = 0;
}
void TRecordingGL::Translated(double x, double y, double z) {
    FTranslateY = y;
    Record(Format("Translated %g %g %g", x, y, z));
}
void TRecordingGL::Color3d(double r, double g, double b) {
    Record(Format("Color3d %g %g %g", r, g, b));
}
void TRecordingGL::Begin(std::uint32_t mode) {
    Record(Format("Begin %#x", mode));
    FInQuad = true;
    TQuad quad;
    quad.TranslateY = FTranslateY;
    quad.Pixels = FLastPixels;
    quad.Face = FLastFace;
    quad.Texture = FBound;
    Quads.push_back(quad);
}
void TRecordingGL::End() {
    Record("End");
    FInQuad = false;
}
void TRecordingGL::Normal3d(double x, double y, double z) {
    FNormal[0] = x;
    FNormal[1] = y;
    FNormal[2] = z;
    Record("Normal3d");
}
void TRecordingGL::TexCoord2d(double s, double t) {
    FTex[0] = s;
    FTex[1] = t;
    Record("TexCoord2d");
}
void TRecordingGL::Vertex3d(double x, double y, double z) {
    Record("Vertex3d");
    if (FInQuad && !Quads.empty()) {
        Quads.back().Vertices.push_back(
            {FNormal[0], FNormal[1], FNormal[2], FTex[0], FTex[1], x, y, z});
    }
}

void TRecordingRaster::Record(std::string call) {
    if (Log != nullptr) {
        Log->push_back("Raster " + call);
    }
    Calls.push_back(std::move(call));
}

void TRecordingRaster::Begin(int size) {
    Record(Format("Begin %d", size));
    FCurrent = TPaint{};
    FFills = 0;
}
void TRecordingRaster::FillRect(int left, int top, int right, int bottom, TColor color) {
    Record(Format("FillRect %d %d %d %d %#08x", left, top, right, bottom, color));
    (FFills++ == 0 ? FCurrent.Frame : FCurrent.Back) = color;
}
int TRecordingRaster::SetFont(const TFont& font, int cellHeight) {
    Record(Format("SetFont %d", cellHeight));
    FCurrent.FontName = font.Name;
    FHeight = cellHeight;
    return cellHeight;
}
void TRecordingRaster::TextOut(int x, int y, const std::string& text, TColor color,
                               TTextAlign align) {
    Record(Format("TextOut %d %d %s %s", x, y, align == TTextAlign::Right ? "right" : "center",
                  text.c_str()));
    FCurrent.TextColor = color;
    if (align == TTextAlign::Right) {
        FCurrent.Caption = text;
        FCurrent.CaptionX = x;
        FCurrent.CaptionY = y;
        FCurrent.CaptionHeight = FHeight;
    } else {
        FCurrent.Digits = text;
        FCurrent.DigitsX = x;
        FCurrent.DigitsY = y;
        FCurrent.DigitsHeight = FHeight;
    }
}
void TRecordingRaster::CopyBottomUp(std::uint8_t* pixels) {
    Record("CopyBottomUp");
    // A marker: the paint's number in the first four bytes.
    const auto n = static_cast<std::uint32_t>(Paints.size() + 1);
    std::memcpy(pixels, &n, sizeof n);
}
void TRecordingRaster::End() {
    Record("End");
    Paints.push_back(FCurrent);
}

void TFakePanel::Record(std::string call) {
    if (Log != nullptr) {
        Log->push_back("Panel " + call);
    }
    Calls.push_back(std::move(call));
}

bool TFakePanel::SetPixelFormat() {
    Record("SetPixelFormat");
    return FormatOk;
}
bool TFakePanel::DescribePixelFormat(TPixelFormat& format) {
    Record("DescribePixelFormat");
    format = Format;
    return DescribeOk;
}
void TFakePanel::CreateContext() {
    Record("CreateContext");
}
void TFakePanel::MakeCurrent() {
    Record("MakeCurrent");
}
void TFakePanel::SwapBuffers() {
    Record("SwapBuffers");
    Lost = !ShowsSwaps;
}
void TFakePanel::ShowBox(const TBox& box) {
    Record("ShowBox " + std::to_string(box.X) + " " + std::to_string(box.Y) + " " +
           std::to_string(box.Width) + " " + std::to_string(box.Height));
    Lost = !ShowsSwaps;
}
void TFakePanel::DeleteContext() {
    Record("DeleteContext");
}

void TFakeApplication::MessageBox(const std::string& text, const std::string& caption) {
    Boxes.push_back({text, caption});
    if (Log != nullptr) {
        Log->push_back("App MessageBox " + text + " | " + caption);
    }
    if (DuringBox) {
        DuringBox();
    }
}

void TFakeApplication::Terminate() {
    ++Terminates;
    if (Log != nullptr) {
        Log->push_back("App Terminate");
    }
}

std::string TFakeKeyStore::ReadString(const std::string& group, const std::string& key) {
    const std::string name = group + "|" + key;
    if (Unreadable.count(name) != 0) {
        throw Exception("Cannot read " + name);
    }
    const auto it = Values.find(name);
    return it == Values.end() ? std::string() : it->second;
}

void TFakeKeyStore::WriteSwitch(const std::string& group, const std::string& key, bool on) {
    if (!WriteError.empty()) {
        throw Exception(WriteError);
    }
    const std::string name = group + "|" + key;
    Values[name] = on ? "1" : "0";
    Unreadable.erase(name);
    Writes.push_back(name + "=" + Values[name]);
}

namespace {

// A copy of a file's bytes, open for reading.
class TFakeInputFile final : public IInputFile {
  public:
    explicit TFakeInputFile(std::vector<std::uint8_t> bytes)
        : FBytes(std::move(bytes)), FFile(FBytes) {}
    std::uint64_t Remaining() override { return FFile.Remaining(); }
    std::size_t Read(std::uint8_t* buffer, std::size_t count) override {
        return FFile.Read(buffer, count);
    }

  private:
    std::vector<std::uint8_t> FBytes;
    TMemoryFile FFile;
};

}  // namespace

std::unique_ptr<IInputFile> TFakeFileSystem::OpenRead(const std::string& path) {
    Reads.push_back(path);
    if (const auto it = Locked.find(path); it != Locked.end()) {
        throw Exception("Cannot open file \"" + path + "\". " + it->second);
    }
    const auto it = Files.find(path);
    if (it == Files.end()) {
        throw Exception("Cannot open file \"" + path + "\". No such file or directory");
    }
    return std::make_unique<TFakeInputFile>(it->second);
}

void TFakeFileSystem::WriteFileStart(const std::string& path,
                                     const std::vector<std::uint8_t>& data) {
    Writes.push_back(path);
    if (const auto it = Locked.find(path); it != Locked.end()) {
        throw Exception("Cannot open file \"" + path + "\". " + it->second);
    }
    const auto it = Files.find(path);
    if (it == Files.end()) {
        throw Exception("Cannot open file \"" + path + "\". No such file or directory");
    }
    auto& bytes = it->second;
    if (bytes.size() < data.size()) {
        bytes.resize(data.size());
    }
    std::copy(data.begin(), data.end(), bytes.begin());
}
