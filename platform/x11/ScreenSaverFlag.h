#pragma once

// Tells the X server that a screen saver runs: while set, the server's own saver does not start.
// The server drops the request by itself when the process ends, however it ends.
class TScreenSaverFlag final {
  public:
    TScreenSaverFlag() = default;
    ~TScreenSaverFlag();
    TScreenSaverFlag(const TScreenSaverFlag&) = delete;
    TScreenSaverFlag& operator=(const TScreenSaverFlag&) = delete;

    // Without an X display or its screen-saver extension there is nothing to tell.
    void SetRunning(bool running);
    bool Running() const { return FRunning; }

  private:
    bool FRunning = false;
};
