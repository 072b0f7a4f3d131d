#pragma once

// Fakes for the platform under the clock: they record what the core asks of them.

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "clock/Platform.h"

// A time of day that moves only when a test sets it.
class TFakeClock final : public IClock {
  public:
    TTimeOfDay Time;
    void Set(int h, int m, int s, int ms = 0) { Time = {h, m, s, ms}; }
    TTimeOfDay Now() override { return Time; }
};

// A log that several fakes share, so that a test sees the order of calls across them. Each line
// starts with the fake's name: "GL ", "Raster ", "Panel ", "App ".
using TCallLog = std::vector<std::string>;

// Records every GL call as a line of text with its arguments, and the quads drawn.
class TRecordingGL final : public IGL {
  public:
    struct TVertex {
        double Nx, Ny, Nz, S, T, X, Y, Z;
    };
    struct TQuad {
        double TranslateY = 0;
        std::vector<TVertex> Vertices;
        const void* Pixels = nullptr;  // the face uploaded into the texture drawn on this quad
        std::uint32_t Texture = 0;     // the texture bound for this quad
        // The first four bytes of the face at its upload: TRecordingRaster's paint number.
        std::uint32_t Face = 0;
    };

    std::vector<std::string> Calls;
    TCallLog* Log = nullptr;
    std::vector<TQuad> Quads;
    std::uint32_t NextTexture = 1;
    std::vector<std::uint32_t> LiveTextures;

    void Reset() {
        Calls.clear();
        Quads.clear();
    }
    // Calls whose text starts with the prefix.
    int Count(const std::string& prefix) const;

    void Clear(std::uint32_t mask) override;
    void ClearColor(float r, float g, float b, float a) override;
    void Viewport(int x, int y, int w, int h) override;
    void Scissor(int x, int y, int w, int h) override;
    void MatrixMode(std::uint32_t mode) override;
    void LoadIdentity() override;
    void Frustum(double l, double r, double b, double t, double n, double f) override;
    void LookAt(double ex, double ey, double ez, double cx, double cy, double cz, double ux,
                double uy, double uz) override;
    void Enable(std::uint32_t cap) override;
    void Disable(std::uint32_t cap) override;
    std::uint32_t GenTexture() override;
    void DeleteTexture(std::uint32_t name) override;
    void BindTexture(std::uint32_t target, std::uint32_t name) override;
    void TexImage2D(std::uint32_t target, int level, int internalFormat, int width, int height,
                    int border, std::uint32_t format, std::uint32_t type,
                    const void* pixels) override;
    void TexParameteri(std::uint32_t target, std::uint32_t name, int value) override;
    void TexEnvf(std::uint32_t target, std::uint32_t name, float value) override;
    void PushMatrix() override;
    void PopMatrix() override;
    void Translated(double x, double y, double z) override;
    void Color3d(double r, double g, double b) override;
    void Begin(std::uint32_t mode) override;
    void End() override;
    void Normal3d(double x, double y, double z) override;
    void TexCoord2d(double s, double t) override;
    void Vertex3d(double x, double y, double z) override;

  private:
    void Record(std::string call);

    double FTranslateY = 0;
    double FNormal[3] = {0, 0, 0};
    double FTex[2] = {0, 0};
    const void* FLastPixels = nullptr;
    std::uint32_t FLastFace = 0;
    std::uint32_t FBound = 0;
    std::map<std::uint32_t, std::pair<const void*, std::uint32_t>> FTextureFaces;
    bool FInQuad = false;
};

// Paints nothing; records each face as the text it would show, and writes a marker into the
// pixels so tests can tell faces apart.
class TRecordingRaster final : public IFaceRaster {
  public:
    struct TPaint {
        TColor Frame = 0, Back = 0, TextColor = 0;
        std::string Caption, Digits;
        std::string FontName;
        int CaptionX = 0, CaptionY = 0, DigitsX = 0, DigitsY = 0;
        int CaptionHeight = 0, DigitsHeight = 0;
    };
    std::vector<TPaint> Paints;
    std::vector<std::string> Calls;
    TCallLog* Log = nullptr;

    void Begin(int size) override;
    void FillRect(int left, int top, int right, int bottom, TColor color) override;
    int SetFont(const TFont& font, int cellHeight) override;
    void TextOut(int x, int y, const std::string& text, TColor color, TTextAlign align) override;
    void CopyBottomUp(std::uint8_t* pixels) override;
    void End() override;

  private:
    void Record(std::string call);

    TPaint FCurrent;
    int FHeight = 0;
    int FFills = 0;
};

// A panel whose set-up steps succeed or fail as the test says. Its content counts as lost until
// a swap shows a frame; a test sets Lost for an expose, and ShowsSwaps false for a window whose
// swaps cannot show. It shows boxes alone only when ShowsBoxes is set.
class TFakePanel final : public TPanel {
  public:
    int Width = 800, Height = 600;
    bool FormatOk = true, DescribeOk = true;
    bool Lost = true;
    bool ShowsSwaps = true;
    bool ShowsBoxes = false;
    TPixelFormat Format{8, 8, 8, 24, true};
    std::vector<std::string> Calls;
    TCallLog* Log = nullptr;

    int ClientWidth() const override { return Width; }
    int ClientHeight() const override { return Height; }
    bool SetPixelFormat() override;
    bool DescribePixelFormat(TPixelFormat& format) override;
    void CreateContext() override;
    void MakeCurrent() override;
    void SwapBuffers() override;
    bool ContentLost() const override { return Lost; }
    bool CanShowBox() const override { return ShowsBoxes; }
    void ShowBox(const TBox& box) override;
    void DeleteContext() override;

  private:
    void Record(std::string call);
};

class TFakeApplication final : public IApplication {
  public:
    struct TBox {
        std::string Text, Caption;
    };
    std::vector<TBox> Boxes;
    int Terminates = 0;
    TCallLog* Log = nullptr;
    std::string Exe = "/opt/tumbra/Tumbra.scr";
    // Runs inside MessageBox, as a modal loop would dispatch ticks.
    std::function<void()> DuringBox;

    void MessageBox(const std::string& text, const std::string& caption) override;
    void Terminate() override;
    std::string ExeName() override { return Exe; }
};

class TFakeKeyStore final : public IKeyStore {
  public:
    std::map<std::string, std::string> Values;  // "group|key" -> text
    std::set<std::string> Unreadable;           // "group|key": a read throws
    std::string WriteError;                     // not empty: a write throws this
    std::vector<std::string> Writes;            // "group|key=1", in order
    std::string ReadString(const std::string& group, const std::string& key) override;
    void WriteSwitch(const std::string& group, const std::string& key, bool on) override;
};

// Files held in memory. An open for reading takes a copy of the file's bytes.
class TFakeFileSystem final : public IFileSystem {
  public:
    std::map<std::string, std::vector<std::uint8_t>> Files;
    std::map<std::string, std::string> Locked;  // path -> reason an open fails
    std::vector<std::string> Reads, Writes;     // paths opened, in order

    bool FileExists(const std::string& path) override { return Files.count(path) != 0; }
    std::unique_ptr<IInputFile> OpenRead(const std::string& path) override;
    void WriteFileStart(const std::string& path, const std::vector<std::uint8_t>& data) override;
};

// All fakes wired into one platform, logging into one shared log.
struct TFakePlatform {
    TCallLog Log;
    TFakeClock Clock;
    TRecordingGL GL;
    TRecordingRaster Raster;
    TFakeApplication App;
    TFakeKeyStore Keys;
    TFakeFileSystem Files;
    TPlatform Platform;

    TFakePlatform() {
        Platform.Clock = &Clock;
        Platform.GL = &GL;
        Platform.Raster = &Raster;
        Platform.App = &App;
        Platform.Keys = &Keys;
        Platform.Files = &Files;
        // The fake program and its files have POSIX paths on every platform.
        Platform.Paths = TPathStyle::Posix;
        GL.Log = &Log;
        Raster.Log = &Log;
        App.Log = &Log;
    }
};
