// Every menu of the main window exists twice, once in the menu bar and once
// in the right-click menu; a pair keeps both copies in step.
#pragma once

#include <QMenu>
#include <QString>
#include <memory>

class QAction;
class QObject;

// The same item in both copies. Its check mark is read from the menu-bar copy.
struct itemPair {
    QAction* bar = nullptr;
    QAction* context = nullptr;
    void setChecked(bool on);
    void setEnabled(bool on);
    bool isChecked() const;
};

class menuPair {
  public:
    menuPair();
    QMenu* bar() const { return bar_.get(); }
    QMenu* context() const { return context_.get(); }

    // Without a slot the item does nothing when chosen. An item with an id
    // delivers it to the receiver's `idSlot` (an int slot) of setIdSlot.
    itemPair insertItem(const QString& text, QObject* receiver = nullptr,
                        const char* slot = nullptr, int id = -1);
    itemPair insertSubmenu(const QString& text, const menuPair& sub);
    void insertSeparator();
    void setIdSlot(QObject* receiver, const char* intSlot);

  private:
    std::unique_ptr<QMenu> bar_, context_;
};
