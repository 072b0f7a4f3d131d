#pragma once

#include <memory>

#include "platform/Application.h"

class QWidget;

// Placeholder until this window is built.
class TForm2 final : public TForm {
  public:
    explicit TForm2(TApplication& app);
    ~TForm2() override;
    void Show() override;

  private:
    TApplication& FApp;
    std::unique_ptr<QWidget> FWindow;
};
