#include "GnomeIdle.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>

namespace {

const char* const kService = "org.gnome.Mutter.IdleMonitor";
const char* const kPath = "/org/gnome/Mutter/IdleMonitor/Core";
const char* const kInterface = "org.gnome.Mutter.IdleMonitor";

}  // namespace

TGnomeIdle::TGnomeIdle() = default;

TGnomeIdle::~TGnomeIdle() = default;

bool TGnomeIdle::Watch(unsigned timeoutMs, std::function<void()> idle,
                       std::function<void()> active) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || bus.interface() == nullptr ||
        !bus.interface()->isServiceRegistered(kService)) {
        return false;
    }
    FIdle = std::move(idle);
    FActive = std::move(active);
    FMonitor = std::make_unique<QDBusInterface>(kService, kPath, kInterface, bus);
    bus.connect(kService, kPath, kInterface, "WatchFired", this, SLOT(WatchFired(uint)));
    const QDBusReply<uint> reply =
        FMonitor->call("AddIdleWatch", static_cast<qulonglong>(timeoutMs));
    if (!reply.isValid()) {
        FMonitor.reset();
        return false;
    }
    FIdleWatch = reply.value();
    return true;
}

void TGnomeIdle::WatchFired(uint id) {
    if (id == FIdleWatch && FIdleWatch != 0) {
        const QDBusReply<uint> reply = FMonitor->call("AddUserActiveWatch");
        FActiveWatch = reply.isValid() ? reply.value() : 0;
        FIdle();
    } else if (id == FActiveWatch && FActiveWatch != 0) {
        // A user-active watch fires once and is gone.
        FActiveWatch = 0;
        FActive();
    }
}
