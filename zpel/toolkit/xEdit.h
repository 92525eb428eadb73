// The one-line edit field: palettes for enabled, disabled and highlighted
// (disabled) from the resources "input" / "Input", mouse signals for the
// tables, and text() with the user's defaults macros expanded.
#pragma once

#include <QByteArray>
#include <QLineEdit>

#include "compat/xWidgetHooks.h"
#include "xMouseEvent.h"
#include "xWidgetResInfo.h"

class xEdit : public xHooked<QLineEdit> {
    Q_OBJECT
  public:
    xEdit(const xWidgetResInfo* path, QWidget* parent = nullptr, const char* name = nullptr);

    // Only the look and the focus follow: Qt keeps the field enabled.
    virtual void setEnabled(bool enabled);
    void setHighlight(bool highlighted);
    bool isFieldEnabled() const { return enabled_; }
    bool isHighlighted() const { return highlighted_; }
    // n characters of the widest glyph plus 8, one line plus 8 high.
    void setWidth(int n);

    // The typed text, macros and character codes expanded (macroReplace);
    // valid until the next call.
    virtual const char* text();
    QByteArray rawText() const;
    void setText(const char* text);

    // Defaults macros ($name, $$), character codes (\101, \0101, \x41).
    // Typed text never reads the environment, and a $name the defaults do
    // not know stays as it was typed.
    static QByteArray macroReplace(const char* s);

    const QPalette& enabledPalette() const { return enabledPal_; }
    const QPalette& disabledPalette() const { return disabledPal_; }
    const QPalette& highlightPalette() const { return highlightPal_; }
    const xWidgetResInfo* resInfo() const { return &path_; }

  signals:
    void mousePressed(xMouseEvent* event);
    void mouseReleased(xMouseEvent* event);
    void mouseDoubleClicked(xMouseEvent* event);
    void mouseMoved(xMouseEvent* event);
    void escapePressed();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void showState();

    xWidgetResInfo path_;
    QByteArray cache_;
    QPalette enabledPal_, disabledPal_, highlightPal_;
    bool enabled_ = true;
    bool highlighted_ = false;
};
