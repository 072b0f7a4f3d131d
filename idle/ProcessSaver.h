#pragma once

#include <QProcess>
#include <QTimer>

#include <functional>
#include <string>

#include "Launcher.h"

// The saver as a child process: "PROGRAM /s", with the launcher's output channels; a saver that
// cannot start or ends by itself with an error is told of on stderr, with the file it ran. Asked to
// end, it gets SIGTERM, and SIGKILL if it has not ended a few seconds later; it also gets SIGTERM
// when the launcher dies.
class TProcessSaver final : public ISaver {
  public:
    TProcessSaver(std::string program, std::function<void()> ended);
    ~TProcessSaver() override;
    bool Running() const override;
    void Start() override;
    void Stop() override;

  private:
    std::string FProgram;
    std::function<void()> FEnded;
    QProcess FProcess;
    QTimer FKillTimer;
    // Asked to end: its exit is no news.
    bool FStopping = false;
};
