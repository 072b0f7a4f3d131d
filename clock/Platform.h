#pragma once

// The few things the clock needs of the platform under it. Each has one real implementation in
// platform/ and a fake in tests/.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Box.h"
#include "Types.h"

struct TTimeOfDay {
    int Hour = 0;  // 0 to 23
    int Minute = 0;
    int Second = 0;
    int Millisecond = 0;  // 0 to 999
};

// The local time of day.
class IClock {
  public:
    virtual ~IClock() = default;
    virtual TTimeOfDay Now() = 0;
};

// The OpenGL 1.1 and GLU calls the scene makes, one method a call, so that tests can record
// them. Enumerations are the GL values.
class IGL {
  public:
    virtual ~IGL() = default;
    virtual void Clear(std::uint32_t mask) = 0;
    virtual void ClearColor(float r, float g, float b, float a) = 0;
    virtual void Viewport(int x, int y, int w, int h) = 0;
    virtual void Scissor(int x, int y, int w, int h) = 0;
    virtual void MatrixMode(std::uint32_t mode) = 0;
    virtual void LoadIdentity() = 0;
    virtual void Frustum(double l, double r, double b, double t, double n, double f) = 0;
    virtual void LookAt(double ex, double ey, double ez, double cx, double cy, double cz, double ux,
                        double uy, double uz) = 0;
    virtual void Enable(std::uint32_t cap) = 0;
    virtual void Disable(std::uint32_t cap) = 0;
    virtual std::uint32_t GenTexture() = 0;
    virtual void DeleteTexture(std::uint32_t name) = 0;
    virtual void BindTexture(std::uint32_t target, std::uint32_t name) = 0;
    virtual void TexImage2D(std::uint32_t target, int level, int internalFormat, int width,
                            int height, int border, std::uint32_t format, std::uint32_t type,
                            const void* pixels) = 0;
    virtual void TexParameteri(std::uint32_t target, std::uint32_t name, int value) = 0;
    virtual void TexEnvf(std::uint32_t target, std::uint32_t name, float value) = 0;
    virtual void PushMatrix() = 0;
    virtual void PopMatrix() = 0;
    virtual void Translated(double x, double y, double z) = 0;
    virtual void Color3d(double r, double g, double b) = 0;
    virtual void Begin(std::uint32_t mode) = 0;
    virtual void End() = 0;
    virtual void Normal3d(double x, double y, double z) = 0;
    virtual void TexCoord2d(double s, double t) = 0;
    virtual void Vertex3d(double x, double y, double z) = 0;
};

enum class TTextAlign { Right, Center };

// A square raster of 24-bit pixels for painting a drum face. Colours are handed over as they
// are to be stored: red first in memory.
class IFaceRaster {
  public:
    virtual ~IFaceRaster() = default;
    virtual void Begin(int size) = 0;
    // Left and top edges included, right and bottom excluded.
    virtual void FillRect(int left, int top, int right, int bottom, TColor color) = 0;
    // Takes face and style from the font and sets the whole cell height (ascent plus descent)
    // in pixels; returns the height the raster now draws with.
    virtual int SetFont(const TFont& font, int cellHeight) = 0;
    // Draws text without a background; y is the top of the text cell, x the reference for the
    // alignment.
    virtual void TextOut(int x, int y, const std::string& text, TColor color, TTextAlign align) = 0;
    // Copies the picture into pixels: rows bottom first, red, green, blue, no gap bytes.
    virtual void CopyBottomUp(std::uint8_t* pixels) = 0;
    virtual void End() = 0;
};

// What the chosen pixel format turned out to be.
struct TPixelFormat {
    int RedBits = 0;
    int GreenBits = 0;
    int BlueBits = 0;
    int DepthBits = 0;
    bool DoubleBuffer = false;
    // The format draws through a colour palette (WGL's PFD_NEED_PALETTE).
    bool NeedsPalette = false;
};

// The panel the engine draws on: a window with an OpenGL surface.
class TPanel {
  public:
    virtual ~TPanel() = default;
    // The client size in device pixels.
    virtual int ClientWidth() const = 0;
    virtual int ClientHeight() const = 0;
    // Chooses and sets the pixel format on the panel; false when no surface can be made.
    virtual bool SetPixelFormat() = 0;
    // Reads back the format that was set; false when it cannot be read.
    virtual bool DescribePixelFormat(TPixelFormat& format) = 0;
    // Creates the rendering context on the panel and makes it current on this thread.
    virtual void CreateContext() = 0;
    // Makes the context made by CreateContext current again before a frame is drawn; a panel
    // whose context stays current does nothing.
    virtual void MakeCurrent() = 0;
    virtual void SwapBuffers() = 0;
    // True while the screen may not show the last frame handed to SwapBuffers: no frame shown
    // yet, the window system reported the content lost (the window mapped again, uncovered), or
    // the last swap could not show its frame. A swap that shows its frame clears it.
    virtual bool ContentLost() const = 0;
    // True when the panel can show a box of the back buffer alone (ShowBox): the rest of the
    // screen keeps what it shows. A panel that cannot shows every frame with SwapBuffers.
    virtual bool CanShowBox() const { return false; }
    // Shows the box of the back buffer on the screen, in the window's pixels (x from the left,
    // y from the bottom), and leaves the back buffer as it is. The content counts as lost, as
    // after SwapBuffers, when the box could not be shown.
    virtual void ShowBox(const TBox& /*box*/) {}
    // Unbinds the context and deletes it, and with it every texture made in it.
    virtual void DeleteContext() = 0;
};

// The application object's services that the engine uses.
class IApplication {
  public:
    virtual ~IApplication() = default;
    // A modal box with one OK button and no icon.
    virtual void MessageBox(const std::string& text, const std::string& caption) = 0;
    // Asks the message loop to end when control returns to it.
    virtual void Terminate() = 0;
    // The full path of the running program file.
    virtual std::string ExeName() = 0;
};

// The per-user key store that may name the settings file, and holds the program's switches.
class IKeyStore {
  public:
    virtual ~IKeyStore() = default;
    // The stored text, or "" when the store, the group or the key is missing.
    virtual std::string ReadString(const std::string& group, const std::string& key) = 0;
    // A switch of the program: true when the key holds 1, false when it is missing, holds 0 or
    // anything else, or cannot be read; it never throws.
    virtual bool ReadSwitch(const std::string& group, const std::string& key);
    // The same for a caller that must tell a switch that is off from one that cannot be read:
    // throws Exception when the store or the value cannot be read. A store of text holds 1 as
    // the text "1" (space around it dropped), which is what this does; the registry overrides
    // it.
    virtual bool LoadSwitch(const std::string& group, const std::string& key);
    // Stores a switch as 1 or 0. Throws Exception when it cannot be stored; the store then holds
    // what it held.
    virtual void WriteSwitch(const std::string& group, const std::string& key, bool on) = 0;
};

// The key-store group of the program's own switches, which the settings file does not hold,
// and their keys: the clock on every monitor, and the slow shift of the scene against burn-in.
inline constexpr const char* kSwitchGroup = "Software/Tumbra";
inline constexpr const char* kMonitorsSwitch = "Monitors";
inline constexpr const char* kScreenCareSwitch = "ScreenCare";

// A file opened for reading, positioned at its start. It stays open, and locked against other
// processes, until the object goes.
class IInputFile {
  public:
    virtual ~IInputFile() = default;
    // The bytes between the position and the end of the file.
    virtual std::uint64_t Remaining() = 0;
    // Reads up to count bytes at the position and moves past them; returns how many it delivered,
    // fewer only at the end of the file.
    virtual std::size_t Read(std::uint8_t* buffer, std::size_t count) = 0;
};

// File access for the settings file. Opens never create a file and never share it: an open
// that meets another process's open of the same file fails at once, it never waits. Errors
// throw Exception naming the file and the reason.
class IFileSystem {
  public:
    virtual ~IFileSystem() = default;
    // True for an existing file; false for a directory or nothing.
    virtual bool FileExists(const std::string& path) = 0;
    // Opens an existing file for reading.
    virtual std::unique_ptr<IInputFile> OpenRead(const std::string& path) = 0;
    // Writes data over the start of an existing file; bytes after it stay as they were. A write
    // that fails after the open throws too.
    virtual void WriteFileStart(const std::string& path, const std::vector<std::uint8_t>& data) = 0;
};

// How the platform writes file paths: "/" alone, or Windows' "\" (and "/") with drive letters and
// network shares.
enum class TPathStyle { Posix, Windows };
#ifdef _WIN32
inline constexpr TPathStyle kNativePathStyle = TPathStyle::Windows;
#else
inline constexpr TPathStyle kNativePathStyle = TPathStyle::Posix;
#endif

// Everything the engine takes from the platform, plus the flag that marks the first frame of
// the process. A process has one of these.
struct TPlatform {
    IClock* Clock = nullptr;
    IGL* GL = nullptr;
    IFaceRaster* Raster = nullptr;
    IApplication* App = nullptr;
    IKeyStore* Keys = nullptr;
    IFileSystem* Files = nullptr;
    // How ExeName and the stored path are written.
    TPathStyle Paths = kNativePathStyle;
    bool GLInitDone = false;
    // Draws a frame on every tick, also when it would be the one already on screen. Only for
    // tests that compare the screen with and without the still ticks left out.
    bool DrawEveryTick = false;
};
