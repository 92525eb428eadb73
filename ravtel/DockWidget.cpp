// On KDE's status notifier; where the desktop has no watcher for it, the
// item falls back to the old system tray by itself.
#include "DockWidget.h"

#include "toolbarIcons.h"

#include <KLocalizedString>
#include <KStatusNotifierItem>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>

// Keeps a panel icon for a main window and uses it to hide and bring back that window. dock()
// builds the icon with its menu and undock() drops both, so a null item means undocked. Clicking
// the icon or the menu's first entry leads to toggle_window_state(), which keeps the window's
// place in saved while it is hidden.
DockWidget::DockWidget(QWidget* mainWindow, const char* name) : master(mainWindow) {
    setObjectName(name);
}

DockWidget::~DockWidget() = default;

void DockWidget::nameFirstEntry() {
    if (first) first->setText(master && master->isVisible() ? i18n("Minimize") : i18n("Restore"));
}

QString DockWidget::firstEntryText() const {
    return first ? first->text() : QString();
}

void DockWidget::dock() {
    // Without a tray the icon shows nowhere; the user is told so once.
    static bool told = false;
    if (!told && !QSystemTrayIcon::isSystemTrayAvailable()) {
        told = true;
        qWarning("ravtel: there is no system tray, so the dock icon cannot be shown");
    }
    if (!item) {
        item = std::make_unique<KStatusNotifierItem>(objectName());
        // Without this KDE would add its own entries beside the two made here.
        item->setStandardActionsEnabled(false);
        item->setCategory(KStatusNotifierItem::ApplicationStatus);
        item->setStatus(KStatusNotifierItem::Active);
        item->setIconByPixmap(ravtelIcon("ravtel_24x24.xpm"));
        item->setTitle(QStringLiteral("Ravtel"));
        popup = new QMenu;
        first = popup->addAction(i18n("Restore"), this, &DockWidget::toggle_window_state);
        popup->addAction(i18n("Quit"), this, &DockWidget::emit_quit);
        // The label is chosen again at each opening, so the "Restore" set above is only a start
        // value.
        connect(popup, &QMenu::aboutToShow, this, &DockWidget::nameFirstEntry);
        item->setContextMenu(popup);
        connect(item.get(), &KStatusNotifierItem::activateRequested, this,
                [this](bool, const QPoint&) { toggle_window_state(); });
    }
    if (master) saved = master->mapToGlobal(QPoint(0, 0));
}

void DockWidget::undock() {
    if (!item) return;
    // Deletes the menu too, so both pointers into it must be cleared; firstEntryText() and
    // nameFirstEntry() test first.
    item.reset();
    popup = nullptr;
    first = nullptr;
}

void DockWidget::toggle_window_state() {
    if (!master) return;
    if (master->isVisible()) {
        // This is the corner inside the frame, which setGeometry() also expects; a frame corner
        // would shift the window by its title bar at each restore.
        saved = master->mapToGlobal(QPoint(0, 0));
        emit toggleDockMasterStateSIGNAL(false);
        master->hide();
        return;
    }
    master->setGeometry(saved.x(), saved.y(), master->width(), master->height());
    emit toggleDockMasterStateSIGNAL(true);
    master->show();
}
