// One dialog of the Qt front-end: a top-level window holding a widget tree,
// whose event filter keeps user input away while the script is not waiting.
#pragma once

#include <QDialog>
#include <QSize>
#include <memory>
#include <string>
#include <unordered_map>

#include "ZButtonGroup.h"
#include "ZWidget.h"

class QAbstractButton;
class QFrame;
class QScrollArea;
class ZDialogWidget;
class ZGuiQt;

class ZDialog : public QDialog, public ZWidget {
  public:
    ZDialog(ZGuiQt* gui, int number);
    ~ZDialog() override;

    bool eventFilter(QObject* watched, QEvent* event) override;
    std::vector<ZWidget*> children() override;
    void setKeyboardFocus() override { setFocus(); }

    void setInputEnabled(bool enabled);
    // The size the dialog is shown at first: what its content asks for, but
    // no more than the screen's free area, the content scrolling in it.
    void fitToScreen();
    // Once shown, with its frame known: the frame too inside that area.
    void keepOnScreen();
    bool inputEnabled() const { return inputEnabled_; }
    void setFixedDialogSize(QSize size);
    bool hasFixedSize() const { return hasFixedSize_; }
    QSize fixedSize() const { return fixedSize_; }
    int number() const { return number_; }
    bool shown = false;

    // The dialog whose filter decides while this one is embedded in a
    // dialog widget, and that widget.
    void setHost(ZDialog* host, ZDialogWidget* widget) {
        hostDialog_ = host;
        embeddedIn_ = widget;
    }
    ZDialog* hostDialog() const { return hostDialog_; }
    // The raised frame that holds the top widget when no window manager
    // draws one.
    void setFrameBox(QFrame* frame) { frameBox_ = frame; }

    QAbstractButton* cancelButton = nullptr;
    ZButtonGroup* currentGroup = nullptr;
    std::unordered_map<std::string, std::unique_ptr<ZButtonGroup>> buttonGroups;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // Moves the content into a scroll area, once.
    void scrollContent();

    ZGuiQt* qtGui_;
    QScrollArea* scrollArea_ = nullptr;
    bool inputEnabled_ = true;
    ZDialog* hostDialog_ = nullptr;
    ZDialogWidget* embeddedIn_ = nullptr;
    QFrame* frameBox_ = nullptr;
    int number_;
    bool hasFixedSize_ = false;
    QSize fixedSize_{0, 0};
};
