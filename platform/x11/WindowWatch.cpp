#include "WindowWatch.h"

#include <QCoreApplication>
#include <QWindow>

#include <xcb/xcb.h>

TWindowWatch::TWindowWatch(std::function<void()> onGone) : FOnGone(std::move(onGone)) {
    QCoreApplication::instance()->installNativeEventFilter(this);
}

TWindowWatch::~TWindowWatch() {
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
}

void TWindowWatch::Watch(QWindow& window) {
    FId = static_cast<std::uint32_t>(window.winId());
}

void TWindowWatch::SetGone() {
    if (FGone) {
        return;
    }
    FGone = true;
    if (FOnGone) {
        FOnGone();
    }
}

bool TWindowWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || FId == 0 || FGone) {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) == XCB_DESTROY_NOTIFY &&
        reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window == FId) {
        SetGone();
    }
    return false;
}
