#include "ProcessSaver.h"

#include <sys/prctl.h>

#include "platform/posix/ExitSignals.h"

#include <csignal>
#include <cstdio>

TProcessSaver::TProcessSaver(std::string program, std::function<void()> ended)
    : FProgram(std::move(program)), FEnded(std::move(ended)) {
    FProcess.setProcessChannelMode(QProcess::ForwardedChannels);
    // A launcher that is killed outright asks the kernel to end its saver too (SIGTERM to the
    // child when its parent dies).
    FProcess.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    FKillTimer.setSingleShot(true);
    FKillTimer.setInterval(5000);
    QObject::connect(&FKillTimer, &QTimer::timeout, &FProcess, [this] { FProcess.kill(); });
    // A launcher that ends on a signal without its saver having ended kills it first.
    QObject::connect(&FProcess, &QProcess::started, &FProcess, [this] {
        ExitSignals::KillWithProcess(static_cast<pid_t>(FProcess.processId()));
    });
    QObject::connect(
        &FProcess, &QProcess::finished, &FProcess,
        [this](int exitCode, QProcess::ExitStatus status) {
            ExitSignals::KillWithProcess(0);
            FKillTimer.stop();
            // A saver that ends by itself with an error (it could not show, or
            // crashed) would otherwise leave the user with no word of it.
            if (!FStopping && status == QProcess::CrashExit) {
                std::fprintf(stderr, "tumbra-idle: the saver %s was killed\n", FProgram.c_str());
            } else if (!FStopping && exitCode != 0) {
                std::fprintf(stderr, "tumbra-idle: the saver %s ended with exit code %d\n",
                             FProgram.c_str(), exitCode);
            }
            FEnded();
        });
    QObject::connect(
        &FProcess, &QProcess::errorOccurred, &FProcess, [this](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart) {
                std::fprintf(stderr, "tumbra-idle: cannot start %s: %s\n", FProgram.c_str(),
                             FProcess.errorString().toLocal8Bit().constData());
                FEnded();
            }
        });
}

TProcessSaver::~TProcessSaver() {
    // No saver outlives the launcher.
    if (FProcess.state() != QProcess::NotRunning) {
        FProcess.disconnect();
        FProcess.kill();
        FProcess.waitForFinished(5000);
    }
}

bool TProcessSaver::Running() const {
    return FProcess.state() != QProcess::NotRunning;
}

void TProcessSaver::Start() {
    FStopping = false;
    FProcess.start(QString::fromStdString(FProgram), {QStringLiteral("/s")});
}

void TProcessSaver::Stop() {
    FStopping = true;
    FProcess.terminate();
    FKillTimer.start();
}
