#include "Settings.h"

#include "forms/win32/TumbraU3.h"
#include "platform/win32/Application.h"

TForm3* Form3 = nullptr;

void OpenSettings(TApplication& application) {
    application.CreateForm(Form3);
}
