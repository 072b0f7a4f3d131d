#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What tumbra-idle decides, apart from the session and the processes it speaks to: which source
// tells it of idle time, and when the saver starts and ends.

// The saver as a process the launcher starts and ends.
class ISaver {
  public:
    virtual ~ISaver() = default;
    // True from Start until the process has ended (also while it is being asked to end).
    virtual bool Running() const = 0;
    virtual void Start() = 0;
    // Asks the running process to end; its end is told later, through TIdleLauncher::SaverEnded.
    virtual void Stop() = 0;
};

// Where the session tells of idle time: a Wayland protocol or a desktop's D-Bus service.
class IIdleSource {
  public:
    virtual ~IIdleSource() = default;
    // The name in messages.
    virtual std::string Name() const = 0;
    // Starts watching the session: Idle is called when there has been no input for the timeout,
    // Active at the first input after that. False when the session does not offer this source.
    virtual bool Watch(unsigned timeoutMs, std::function<void()> idle,
                       std::function<void()> active) = 0;
};

// The launcher's rules: the saver starts when the session goes idle and is not running, and ends
// at the next input if it has not ended by itself (the saver ends at a key, a click or a move of
// its own). Idle time that begins while a saver is still ending starts the next one once that
// has ended.
class TIdleLauncher {
  public:
    explicit TIdleLauncher(ISaver& saver) : FSaver(saver) {}

    void Idle();
    void Active();
    // The saver's process has ended, by itself or because it was asked to.
    void SaverEnded();
    // The launcher is asked to end (SIGTERM, SIGINT): a running saver is asked to end, and no
    // saver starts from now on. True when a saver still has to end before the launcher may.
    bool Terminate();

  private:
    ISaver& FSaver;
    // Asked to end, and not yet ended.
    bool FStopping = false;
    // Idle time began while a saver was ending.
    bool FStartWhenEnded = false;
    bool FTerminating = false;
};

// The first source that the session offers, in the order given; nullptr when none does.
IIdleSource* WatchFirstOffered(const std::vector<IIdleSource*>& sources, unsigned timeoutMs,
                               const std::function<void()>& idle,
                               const std::function<void()>& active);

// What a session without any of the sources is told.
std::string NoIdleSourceMessage(const std::vector<IIdleSource*>& sources);

// The command line: [--timeout SECONDS] or --help.
struct TIdleOptions {
    unsigned TimeoutSeconds = 600;  // as XScreenSaver's default
    bool Help = false;
};
// The options, or nothing with error set for a command line that is not one.
std::optional<TIdleOptions> ParseIdleOptions(const std::vector<std::string>& args,
                                             std::string& error);
extern const char* const kIdleUsage;
