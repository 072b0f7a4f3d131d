#pragma once

#include "clock/Platform.h"

// The local time of day, following a change of the system's time zone while the program runs.
class TLocalClock final : public IClock {
  public:
    TTimeOfDay Now() override;
};
