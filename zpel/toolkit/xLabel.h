// A label that reads the resources of its parent's path (it adds no name of
// its own) for its palette and font.
#pragma once

#include <QLabel>

#include "compat/xWidgetHooks.h"
#include "xMouseEvent.h"
#include "xWidgetResInfo.h"

class xLabel : public xHooked<QLabel> {
    Q_OBJECT
  public:
    xLabel(const xWidgetResInfo* path, QWidget* parent = nullptr, const char* name = nullptr);
    xLabel(const xWidgetResInfo* path, const char* text, QWidget* parent = nullptr,
           const char* name = nullptr);

    // n characters of the font's widest glyph plus 8 pixels wide, one line
    // plus 8 high, as an edit field.
    void setWidth(int n);

    const xWidgetResInfo* resInfo() const { return &path_; }

  signals:
    void mousePressed(xMouseEvent* event);
    void mouseReleased(xMouseEvent* event);
    void mouseDoubleClicked(xMouseEvent* event);
    void mouseMoved(xMouseEvent* event);

  protected:
    // A label only reports the mouse; it does nothing with it itself.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    xWidgetResInfo path_;
};
