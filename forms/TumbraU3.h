#pragma once

#include <memory>

#include "platform/Application.h"

class QWidget;

// Placeholder until this window is built.
class TForm3 final : public TForm {
  public:
    explicit TForm3(TApplication& app);
    ~TForm3() override;
    void Show() override;

  private:
    TApplication& FApp;
    std::unique_ptr<QWidget> FWindow;
};
