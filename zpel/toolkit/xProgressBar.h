// A progress bar with the look of the resources "input" / "Input" under
// the given path.
#pragma once

#include <QProgressBar>

#include "compat/xWidgetHooks.h"
#include "xWidgetResInfo.h"

class xProgressBar : public xHooked<QProgressBar> {
    Q_OBJECT
  public:
    xProgressBar(const xWidgetResInfo* path, QWidget* parent = nullptr, const char* name = nullptr);
    xProgressBar(const xWidgetResInfo* path, int totalSteps, QWidget* parent = nullptr,
                 const char* name = nullptr);

    const xWidgetResInfo* resInfo() const { return &path_; }

  private:
    xWidgetResInfo path_;
};
