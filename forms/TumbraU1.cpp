#include "TumbraU1.h"

#include <QWidget>

TForm1::TForm1(TApplication& app) : FApp(app), FWindow(std::make_unique<QWidget>()) {}

TForm1::~TForm1() = default;

void TForm1::Show() {
    FWindow->show();
}
