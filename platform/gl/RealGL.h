#pragma once

#include "clock/Platform.h"

// The scene's calls made on the current OpenGL context.
class TRealGL final : public IGL {
  public:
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
};
