// The program box's view: one row per program, kept in list order.
#pragma once

#include <QWidget>

// Declares a widget around one telvListBox that edits rows through slots and reports selection,
// edit requests and moves through signals.
class QMenu;
class QTreeWidgetItem;
class telvListBox;
struct channel;

class telvWidget : public QWidget {
    Q_OBJECT
  public:
    explicit telvWidget(QWidget* parent);
    telvListBox* listBox() const { return list; }
    void setContextMenu(QMenu* m);
    int rows() const;
    QString text(int row, int column) const;

  public slots:
    void insertItem(const channel* c, bool updatingRows);
    void removeItem(int row);
    void changeItem(const char* text, int row);
    void setCurrentItem(int row);
    void centerCurrentItem();
    void repaintItem();
    void clear();
    void highlightedSLOT();
    void channelEditSelectSLOT();
    void moveItemSLOT(QTreeWidgetItem* from, QTreeWidgetItem* to);

  signals:
    void highlighted(int row);
    void channelEditSelectSIGNAL();
    // Both values are the program numbers shown in the first column, whereas highlighted carries a
    // row index.
    void moveItemSIGNAL(int from, int to);

  protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    // Created with this widget as its parent, so Qt deletes it.
    telvListBox* list;
    QMenu* menu = nullptr;
    // While true, highlightedSLOT returns without emitting.
    bool updating = false;
};
