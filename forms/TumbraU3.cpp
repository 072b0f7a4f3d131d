#include "TumbraU3.h"

#include <QWidget>

TForm3::TForm3(TApplication& app) : FApp(app), FWindow(std::make_unique<QWidget>()) {}

TForm3::~TForm3() = default;

void TForm3::Show() {
    FWindow->show();
}
