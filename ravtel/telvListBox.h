// The program box's list: three columns, and a row dragged onto another
// asks for the program to move there.
#pragma once

#include <QTreeWidget>

class QMenu;

class telvListBox : public QTreeWidget {
    Q_OBJECT
  public:
    explicit telvListBox(QWidget* parent);
    void setContextMenu(QMenu* m) { menu = m; }

  signals:
    void moveItemSIGNAL(QTreeWidgetItem* from, QTreeWidgetItem* to);

  protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

  private:
    QMenu* menu = nullptr;
    QTreeWidgetItem* pressed = nullptr;
    int dragging = 0;
    bool moved = false;
};
