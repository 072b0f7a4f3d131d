#include "WaylandLoss.h"

#include <QString>
#include <QtGlobal>

#include <unistd.h>

#include <cstdio>

namespace WaylandLoss {
namespace {

QtMessageHandler Previous = nullptr;

void Handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (Previous != nullptr) {
        Previous(type, context, message);
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    }
    if (type == QtWarningMsg && message.startsWith(QLatin1String("The Wayland connection "))) {
        std::fflush(nullptr);
        _exit(0);
    }
}

}  // namespace

void ExitZeroWhenLost() {
    static const bool installed = [] {
        Previous = qInstallMessageHandler(&Handler);
        return true;
    }();
    (void)installed;
}

}  // namespace WaylandLoss
