#pragma once

#include <memory>

#include "platform/Application.h"

class QWidget;

// Placeholder until this window is built.
class TForm1 final : public TForm {
  public:
    explicit TForm1(TApplication& app);
    ~TForm1() override;
    void Show() override;

  private:
    TApplication& FApp;
    std::unique_ptr<QWidget> FWindow;
};
