#pragma once

// The OpenGL 1.1 numbers the scene passes through IGL. The core keeps its own copies so that it
// needs no GL header: on Windows <GL/gl.h> pulls in windows.h, whose macros (TextOut,
// MessageBox) would rename the core's own methods. platform/gl checks them against the real
// header.

#include <cstdint>

namespace GLEnum {
inline constexpr std::uint32_t kColorBufferBit = 0x00004000;
inline constexpr std::uint32_t kDepthBufferBit = 0x00000100;
inline constexpr std::uint32_t kQuads = 0x0007;
inline constexpr std::uint32_t kDepthTest = 0x0B71;
inline constexpr std::uint32_t kNormalize = 0x0BA1;
inline constexpr std::uint32_t kScissorTest = 0x0C11;
inline constexpr std::uint32_t kTexture2D = 0x0DE1;
inline constexpr std::uint32_t kUnsignedByte = 0x1401;
inline constexpr std::uint32_t kModelView = 0x1700;
inline constexpr std::uint32_t kProjection = 0x1701;
inline constexpr std::uint32_t kRGB = 0x1907;
inline constexpr std::uint32_t kModulate = 0x2100;
inline constexpr std::uint32_t kTextureEnvMode = 0x2200;
inline constexpr std::uint32_t kTextureEnv = 0x2300;
inline constexpr std::uint32_t kLinear = 0x2601;
inline constexpr std::uint32_t kTextureMagFilter = 0x2800;
inline constexpr std::uint32_t kTextureMinFilter = 0x2801;
}  // namespace GLEnum
