#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <string>

#include "Launcher.h"

struct wl_display;
struct wl_registry;
struct wl_seat;
struct ext_idle_notifier_v1;
struct ext_idle_notification_v1;
struct org_kde_kwin_idle;
struct org_kde_kwin_idle_timeout;
class QSocketNotifier;

// The connection to the Wayland compositor and the idle protocols it offers, read from the
// toolkit's event loop. Lost, it calls Lost once.
class TWaylandSession final : public QObject {
  public:
    TWaylandSession();
    ~TWaylandSession() override;
    TWaylandSession(const TWaylandSession&) = delete;
    TWaylandSession& operator=(const TWaylandSession&) = delete;

    // Connects to the compositor at WAYLAND_DISPLAY and learns its globals; false without one.
    bool Connect();
    std::function<void()> Lost;

    wl_seat* Seat() const { return FSeat; }
    ext_idle_notifier_v1* IdleNotifier() const { return FIdleNotifier; }
    org_kde_kwin_idle* KdeIdle() const { return FKdeIdle; }
    void Flush();

  private:
    static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version);
    static void GlobalRemove(void* data, wl_registry* registry, std::uint32_t name);
    void Read();

    wl_display* FDisplay = nullptr;
    wl_registry* FRegistry = nullptr;
    wl_seat* FSeat = nullptr;
    ext_idle_notifier_v1* FIdleNotifier = nullptr;
    org_kde_kwin_idle* FKdeIdle = nullptr;
    std::unique_ptr<QSocketNotifier> FNotifier;
    bool FLost = false;
};

// ext-idle-notify-v1: idle time as the compositor counts it, held off by idle inhibitors (a
// playing video).
class TExtIdleNotify final : public IIdleSource {
  public:
    explicit TExtIdleNotify(TWaylandSession& session) : FSession(session) {}
    ~TExtIdleNotify() override;
    std::string Name() const override { return "ext-idle-notify-v1"; }
    bool Watch(unsigned timeoutMs, std::function<void()> idle,
               std::function<void()> active) override;

  private:
    TWaylandSession& FSession;
    ext_idle_notification_v1* FNotification = nullptr;
    std::function<void()> FIdle;
    std::function<void()> FActive;
};

// KDE's idle protocol (org_kde_kwin_idle), of KWin 5 and the older wlroots compositors.
class TKdeIdle final : public IIdleSource {
  public:
    explicit TKdeIdle(TWaylandSession& session) : FSession(session) {}
    ~TKdeIdle() override;
    std::string Name() const override { return "org_kde_kwin_idle"; }
    bool Watch(unsigned timeoutMs, std::function<void()> idle,
               std::function<void()> active) override;

  private:
    TWaylandSession& FSession;
    org_kde_kwin_idle_timeout* FTimeout = nullptr;
    std::function<void()> FIdle;
    std::function<void()> FActive;
};
