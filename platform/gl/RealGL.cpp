#include "RealGL.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "clock/GLEnum.h"

void TRealGL::Clear(std::uint32_t mask) {
    glClear(mask);
}
void TRealGL::ClearColor(float r, float g, float b, float a) {
    glClearColor(r, g, b, a);
}
void TRealGL::Viewport(int x, int y, int w, int h) {
    glViewport(x, y, w, h);
}
void TRealGL::Scissor(int x, int y, int w, int h) {
    glScissor(x, y, w, h);
}
void TRealGL::MatrixMode(std::uint32_t mode) {
    glMatrixMode(mode);
}
void TRealGL::LoadIdentity() {
    glLoadIdentity();
}
void TRealGL::Frustum(double l, double r, double b, double t, double n, double f) {
    glFrustum(l, r, b, t, n, f);
}
void TRealGL::LookAt(double ex, double ey, double ez, double cx, double cy, double cz, double ux,
                     double uy, double uz) {
    gluLookAt(ex, ey, ez, cx, cy, cz, ux, uy, uz);
}
void TRealGL::Enable(std::uint32_t cap) {
    glEnable(cap);
}
void TRealGL::Disable(std::uint32_t cap) {
    glDisable(cap);
}
std::uint32_t TRealGL::GenTexture() {
    GLuint name = 0;
    glGenTextures(1, &name);
    return name;
}
void TRealGL::DeleteTexture(std::uint32_t name) {
    const GLuint n = name;
    glDeleteTextures(1, &n);
}
void TRealGL::BindTexture(std::uint32_t target, std::uint32_t name) {
    glBindTexture(target, name);
}
void TRealGL::TexImage2D(std::uint32_t target, int level, int internalFormat, int width, int height,
                         int border, std::uint32_t format, std::uint32_t type, const void* pixels) {
    glTexImage2D(target, level, internalFormat, width, height, border, format, type, pixels);
}
void TRealGL::TexParameteri(std::uint32_t target, std::uint32_t name, int value) {
    glTexParameteri(target, name, value);
}
void TRealGL::TexEnvf(std::uint32_t target, std::uint32_t name, float value) {
    glTexEnvf(target, name, value);
}
void TRealGL::PushMatrix() {
    glPushMatrix();
}
void TRealGL::PopMatrix() {
    glPopMatrix();
}
void TRealGL::Translated(double x, double y, double z) {
    glTranslated(x, y, z);
}
void TRealGL::Color3d(double r, double g, double b) {
    glColor3d(r, g, b);
}
void TRealGL::Begin(std::uint32_t mode) {
    glBegin(mode);
}
void TRealGL::End() {
    glEnd();
}
void TRealGL::Normal3d(double x, double y, double z) {
    glNormal3d(x, y, z);
}
void TRealGL::TexCoord2d(double s, double t) {
    glTexCoord2d(s, t);
}
void TRealGL::Vertex3d(double x, double y, double z) {
    glVertex3d(x, y, z);
}

// The core names these GL numbers itself; they must be the ones the real header gives.
static_assert(GLEnum::kColorBufferBit == GL_COLOR_BUFFER_BIT);
static_assert(GLEnum::kDepthBufferBit == GL_DEPTH_BUFFER_BIT);
static_assert(GLEnum::kQuads == GL_QUADS);
static_assert(GLEnum::kDepthTest == GL_DEPTH_TEST);
static_assert(GLEnum::kNormalize == GL_NORMALIZE);
static_assert(GLEnum::kScissorTest == GL_SCISSOR_TEST);
static_assert(GLEnum::kTexture2D == GL_TEXTURE_2D);
static_assert(GLEnum::kUnsignedByte == GL_UNSIGNED_BYTE);
static_assert(GLEnum::kModelView == GL_MODELVIEW);
static_assert(GLEnum::kProjection == GL_PROJECTION);
static_assert(GLEnum::kRGB == GL_RGB);
static_assert(GLEnum::kModulate == GL_MODULATE);
static_assert(GLEnum::kTextureEnvMode == GL_TEXTURE_ENV_MODE);
static_assert(GLEnum::kTextureEnv == GL_TEXTURE_ENV);
static_assert(GLEnum::kLinear == GL_LINEAR);
static_assert(GLEnum::kTextureMagFilter == GL_TEXTURE_MAG_FILTER);
static_assert(GLEnum::kTextureMinFilter == GL_TEXTURE_MIN_FILTER);
