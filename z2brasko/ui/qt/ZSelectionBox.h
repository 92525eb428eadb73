// Selection boxes: a list of items under a label, of which the user picks
// one; with "notify" moving the choice ends the wait for input.
#pragma once

#include <QFrame>
#include <memory>
#include <vector>

#include "ZWidget.h"

class QLabel;
class QListWidget;
class ZGuiQt;
class ZSelectionBox;

// One row of a selection box, found by its id like a widget.
class ZItem : public ZWidget {
  public:
    ZItem(ZGui* gui, const ZSLValue& id, ZSelectionBox* box, int index)
        : ZWidget(gui, id, nullptr), box_(box), index_(index) {}
    int index() const { return index_; }
    ZSelectionBox* box() const { return box_; }

  private:
    ZSelectionBox* box_;
    int index_;
};

class ZSelectionBox : public QFrame, public ZWidget {
  public:
    ZSelectionBox(ZGuiQt* gui, const ZSLValue& id, QWidget* parent, const QString& label, int lines,
                  int width, const ZSLTerm& term, int firstItem, bool notify);

    std::vector<ZWidget*> children() override;
    ZSLValue controlWidget(const ZSLValue& command) override;
    ZSLValue getValue() override;
    void setValue(const ZSLValue& value) override;
    void setEnabling(bool enabled) override;
    void setKeyboardFocus() override;
    void addItem(const ZSLValue& item);
    void slotSelected(int row);
    QListWidget* list() const { return list_; }

  private:
    QLabel* label_;
    QListWidget* list_;
    std::vector<std::unique_ptr<ZItem>> items_;
    bool notify_;
    bool ready_ = false;
};
