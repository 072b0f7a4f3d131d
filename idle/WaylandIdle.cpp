#include "WaylandIdle.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>

#include <wayland-client.h>

#include <algorithm>
#include <cstring>

#include "ext-idle-notify-v1-client-protocol.h"
#include "idle-client-protocol.h"
#include "platform/posix/ExitSignals.h"
#include "platform/wayland/Wayland.h"

TWaylandSession::TWaylandSession() = default;

TWaylandSession::~TWaylandSession() {
    FNotifier.reset();
    if (FIdleNotifier != nullptr) {
        ext_idle_notifier_v1_destroy(FIdleNotifier);
    }
    if (FKdeIdle != nullptr) {
        org_kde_kwin_idle_destroy(FKdeIdle);
    }
    if (FSeat != nullptr) {
        wl_seat_destroy(FSeat);
    }
    if (FRegistry != nullptr) {
        wl_registry_destroy(FRegistry);
    }
    if (FDisplay != nullptr) {
        wl_display_disconnect(FDisplay);
    }
}

void TWaylandSession::Global(void* data, wl_registry* registry, std::uint32_t name,
                             const char* interface, std::uint32_t version) {
    auto* self = static_cast<TWaylandSession*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && self->FSeat == nullptr) {
        // The first seat: a session has one.
        self->FSeat = static_cast<wl_seat*>(
            wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, 1U)));
    } else if (std::strcmp(interface, ext_idle_notifier_v1_interface.name) == 0) {
        self->FIdleNotifier = static_cast<ext_idle_notifier_v1*>(
            wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1));
    } else if (std::strcmp(interface, org_kde_kwin_idle_interface.name) == 0) {
        self->FKdeIdle = static_cast<org_kde_kwin_idle*>(
            wl_registry_bind(registry, name, &org_kde_kwin_idle_interface, 1));
    }
}

void TWaylandSession::GlobalRemove(void*, wl_registry*, std::uint32_t) {}

bool TWaylandSession::Connect() {
    // Only a session that names its compositor, and one that answers in time: a compositor
    // that is hung or stopped counts as none. A signal ends the wait.
    FDisplay = Wayland::Connect(Wayland::kAnswerMs, ExitSignals::Descriptor());
    if (FDisplay == nullptr) {
        return false;
    }
    static const wl_registry_listener listener = {&TWaylandSession::Global,
                                                  &TWaylandSession::GlobalRemove};
    FRegistry = wl_display_get_registry(FDisplay);
    wl_registry_add_listener(FRegistry, &listener, this);
    if (!Wayland::RoundTrip(FDisplay, Wayland::kAnswerMs, ExitSignals::Descriptor())) {
        return false;
    }
    FNotifier =
        std::make_unique<QSocketNotifier>(wl_display_get_fd(FDisplay), QSocketNotifier::Read);
    connect(FNotifier.get(), &QSocketNotifier::activated, this, [this] { Read(); });
    // Requests made by the handlers leave before the loop waits.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            [this] { Flush(); });
    return true;
}

void TWaylandSession::Flush() {
    if (FDisplay != nullptr && !FLost) {
        wl_display_flush(FDisplay);
    }
}

void TWaylandSession::Read() {
    if (FLost) {
        return;
    }
    if (wl_display_dispatch(FDisplay) < 0) {
        FLost = true;
        FNotifier->setEnabled(false);
        if (Lost) {
            Lost();
        }
    }
}

TExtIdleNotify::~TExtIdleNotify() {
    if (FNotification != nullptr) {
        ext_idle_notification_v1_destroy(FNotification);
    }
}

bool TExtIdleNotify::Watch(unsigned timeoutMs, std::function<void()> idle,
                           std::function<void()> active) {
    if (FSession.IdleNotifier() == nullptr || FSession.Seat() == nullptr) {
        return false;
    }
    FIdle = std::move(idle);
    FActive = std::move(active);
    static const ext_idle_notification_v1_listener listener = {
        [](void* data, ext_idle_notification_v1*) { static_cast<TExtIdleNotify*>(data)->FIdle(); },
        [](void* data, ext_idle_notification_v1*) {
            static_cast<TExtIdleNotify*>(data)->FActive();
        }};
    FNotification = ext_idle_notifier_v1_get_idle_notification(FSession.IdleNotifier(), timeoutMs,
                                                               FSession.Seat());
    ext_idle_notification_v1_add_listener(FNotification, &listener, this);
    FSession.Flush();
    return true;
}

TKdeIdle::~TKdeIdle() {
    if (FTimeout != nullptr) {
        org_kde_kwin_idle_timeout_release(FTimeout);
    }
}

bool TKdeIdle::Watch(unsigned timeoutMs, std::function<void()> idle, std::function<void()> active) {
    if (FSession.KdeIdle() == nullptr || FSession.Seat() == nullptr) {
        return false;
    }
    FIdle = std::move(idle);
    FActive = std::move(active);
    static const org_kde_kwin_idle_timeout_listener listener = {
        [](void* data, org_kde_kwin_idle_timeout*) { static_cast<TKdeIdle*>(data)->FIdle(); },
        [](void* data, org_kde_kwin_idle_timeout*) { static_cast<TKdeIdle*>(data)->FActive(); }};
    FTimeout = org_kde_kwin_idle_get_idle_timeout(FSession.KdeIdle(), FSession.Seat(), timeoutMs);
    org_kde_kwin_idle_timeout_add_listener(FTimeout, &listener, this);
    FSession.Flush();
    return true;
}
