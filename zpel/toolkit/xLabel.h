// A label that reads the resources of its parent's path (it adds no name of
// its own) for its palette and font.
#pragma once

#include <QLabel>

#include "compat/xWidgetHooks.h"
#include "xWidgetResInfo.h"

class xLabel : public xHooked<QLabel> {
    Q_OBJECT
  public:
    xLabel(const xWidgetResInfo* path, QWidget* parent = nullptr, const char* name = nullptr);
    xLabel(const xWidgetResInfo* path, const char* text, QWidget* parent = nullptr,
           const char* name = nullptr);

    // Width of n characters of the label's font plus 8 pixels.
    void setWidth(int n);

    const xWidgetResInfo* resInfo() const { return &path_; }

  private:
    xWidgetResInfo path_;
};
