// The base of every window: a QDialog whose whole content is one main frame,
// sized by initFrame, that can take the keyboard focus when shown and hand
// it back along the application's focus stack when hidden (AutoFocus).
#pragma once

#include <QDialog>
#include <QTimer>

#include "compat/xWidgetHooks.h"
#include "xFrame.h"
#include "xWidgetResInfo.h"

class xDialog : public xHooked<QDialog> {
    Q_OBJECT
  public:
    xDialog(const xWidgetResInfo* path, QWidget* parent = nullptr, const char* name = nullptr,
            bool modal = false);
    // Non-modal, with a borrowed main frame (a new owned one when null);
    // AutoFocus stays off.
    xDialog(const xWidgetResInfo* path, xFrame* mainFrame, QWidget* parent = nullptr,
            const char* name = nullptr);
    ~xDialog() override;

    int addWidget(QWidget* child, QWidget* before = nullptr, int unused = 0);
    void removeWidget(QWidget* child);
    void setOrientation(int orientation);
    void setWidgetSpacing(int spacing);
    void setMargins(int vertical, int horizontal);
    void getMargins(int* vertical, int* horizontal) const;
    void setFitWidgets(int fit);
    int widgetSpacing() const;
    int fitWidgets() const;
    void fitFrame(QSize* size, bool force);

    // Lays the main frame out (forced) and sizes the dialog to it.
    void initFrame(QSize* size);
    virtual void resizeMainFrame(QSize* size);
    virtual void refitFrame(int value);

    using xHooked<QDialog>::setPalette;
    void setPalette(const QPalette& palette) override;
    // show() and hide() arrive here, from exec() and Qt's own calls too.
    void setVisible(bool visible) override;

    xFrame* mainFrame() const { return frame_; }
    bool autoFocus() const { return autoFocus_; }
    // Off: showing the dialog leaves the keyboard focus where it is.
    void setAutoFocus(bool on) { autoFocus_ = on; }
    const xWidgetResInfo* resInfo() const { return &path_; }

  public slots:
    void grabFocus();

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    xWidgetResInfo path_;
    xFrame* frame_ = nullptr;
    bool ownsFrame_ = false;
    bool autoFocus_ = false;
    // Whether this dialog's own entry is on the focus stack: only then does
    // hiding pop it, so a dialog hidden before it grabbed pops no other's.
    bool pushed_ = false;
    int resizeGuard_ = 0;
    QTimer focusTimer_;
};
