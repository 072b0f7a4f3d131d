#pragma once

#include "clock/Platform.h"

// The local time of day, as the system's clock and time zone give it.
class TWin32Clock final : public IClock {
  public:
    TTimeOfDay Now() override;
};
