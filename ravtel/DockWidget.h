// The viewer's icon in the desktop's panel: a left click hides or shows
// the main window, its menu restores or minimizes it and quits.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <memory>

class KStatusNotifierItem;
class QAction;
class QMenu;
class QWidget;

class DockWidget : public QObject {
    Q_OBJECT
  public:
    DockWidget(QWidget* mainWindow, const char* name);
    ~DockWidget() override;
    bool isDocked() const { return item != nullptr; }
    QMenu* menu() const { return popup; }
    QString firstEntryText() const;

  public slots:
    void dock();
    void undock();
    void paintIcon() {}
    void timeclick() {}
    void toggle_window_state();
    void emit_quit() { emit quit_clicked(); }

  signals:
    void quit_clicked();
    void toggleDockMasterStateSIGNAL(bool shown);

  private:
    void nameFirstEntry();

    QPointer<QWidget> master;
    QPoint saved;
    // The panel item owns the menu while it exists.
    std::unique_ptr<KStatusNotifierItem> item;
    QMenu* popup = nullptr;
    QAction* first = nullptr;
};
