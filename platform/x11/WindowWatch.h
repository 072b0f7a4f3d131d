#pragma once

#include <QAbstractNativeEventFilter>

#include <cstdint>
#include <functional>

class QWindow;

// One of our own windows, which another client may destroy at any moment (a window manager's
// kill, `xdotool windowclose`, or the host window it lives in going away). Tells its owner once
// when the X server reports the window destroyed, so that no frame is drawn on it from then on.
// A frame drawn between the destruction and its event is harmless: see XGetGeometryGuard.cpp.
class TWindowWatch final : public QAbstractNativeEventFilter {
  public:
    explicit TWindowWatch(std::function<void()> onGone);
    ~TWindowWatch() override;
    TWindowWatch(const TWindowWatch&) = delete;
    TWindowWatch& operator=(const TWindowWatch&) = delete;

    // Watches the window from now on; makes its native window first if it has none yet.
    void Watch(QWindow& window);
    // True once the server has reported the watched window destroyed.
    bool Gone() const { return FGone; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  private:
    void SetGone();

    std::uint32_t FId = 0;
    bool FGone = false;
    std::function<void()> FOnGone;
};
