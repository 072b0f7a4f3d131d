#include "TumbraU2.h"

#include <QWidget>

TForm2::TForm2(TApplication& app) : FApp(app), FWindow(std::make_unique<QWidget>()) {}

TForm2::~TForm2() = default;

void TForm2::Show() {
    FWindow->show();
}
