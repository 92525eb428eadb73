// The widget of the term Dialog: a stack of pages inside a dialog that shows
// other dialogs embedded in it, one at a time.
#pragma once

#include <QWidget>
#include <map>
#include <vector>

#include "ZWidget.h"

class QStackedWidget;
class ZDialog;
class ZGuiQt;

class ZDialogWidget : public QWidget, public ZWidget {
  public:
    ZDialogWidget(ZGuiQt* gui, const ZSLValue& id, QWidget* parent, ZDialog* owner);
    ~ZDialogWidget() override;

    ZSLValue controlWidget(const ZSLValue& command) override;
    void setKeyboardFocus() override { setFocus(); }
    void showDialog(ZDialog* dialog);
    void removeDialog(ZDialog* dialog);
    void deleteEmbeddedDialogs();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    const std::vector<ZDialog*>& embedded() const { return embedded_; }
    ZDialog* shownDialog() const { return shown_; }
    QStackedWidget* stack() const { return stack_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void fitStack(bool fromShow);

    ZGuiQt* qtGui_;
    ZDialog* owner_;
    bool pendingFit_ = true;
    std::vector<ZDialog*> embedded_;
    ZDialog* shown_ = nullptr;
    QStackedWidget* stack_;
    // Pages by number; page 1 is the blank page.
    std::map<int, QWidget*> pages_;
    int nextPage_ = 2;
};
