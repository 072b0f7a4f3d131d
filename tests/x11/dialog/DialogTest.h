#pragma once

#include "platform/qt/Application.h"

// The one application object of the test process, started on the X server.
extern TApplication* gApplication;
