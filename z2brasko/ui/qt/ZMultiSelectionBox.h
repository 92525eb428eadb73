// Multi-selection boxes: a list of check-box rows under a label.
#pragma once

#include <QFrame>
#include <QTreeWidgetItem>

#include "ZWidget.h"

class QLabel;
class QTreeWidget;
class ZGuiQt;

// One row: its id (null when none) and the index it was added with.
class ZCheckListItem : public QTreeWidgetItem {
  public:
    ZCheckListItem(QTreeWidget* list, const QString& text, bool on, const ZSLValue& id, int index);
    ZSLValue id() const { return id_; }
    int index() const { return index_; }

  private:
    ZSLValue id_;
    int index_;
};

class ZMultiSelectionBox : public QFrame, public ZWidget {
  public:
    ZMultiSelectionBox(ZGuiQt* gui, const ZSLValue& id, QWidget* parent, const QString& label,
                       const ZSLTerm& term, int firstItem, bool notify);

    ZSLValue controlWidget(const ZSLValue& command) override;
    ZSLValue getValue() override;
    void setEnabling(bool enabled) override;
    void setKeyboardFocus() override;
    void addItem(const ZSLValue& item);
    QSize sizeHint() const override { return QSize(100, 100); }
    QTreeWidget* list() const { return list_; }

  private:
    QLabel* label_;
    QTreeWidget* list_;
    // Stored only: ticking a row does not end the wait for input.
    bool notify_;
    bool ready_ = false;
    int counter_ = 0;
};
