#pragma once

#include "platform/qt/Application.h"

// The application object of the test run, initialised and titled "Tumbra XE".
extern TApplication* TestApplication;
