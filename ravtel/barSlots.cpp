// The main window's bars and "Hide All", the volume and mute slots between
// the mixer and the screen widget, the program information, Save Options
// and the dock's announcements.
#include "rcfile.h"
#include "statusItems.h"
#include "telvTVMainWidget.h"
#include "telvTVScreenWidget.h"
#include "volumeKeys.h"

#include <KLocalizedString>
#include <KToolBar>
#include <QMenuBar>
#include <QMessageBox>
#include <QToolButton>

// Hides and shows the window's bars, passes volume and mute on by signal, and saves the window's
// state. The bar slots resize the window by what a bar takes up, so the picture keeps its room,
// and do nothing in full screen. The volume and mute slots share the levels in settings, and the
// mute slots bring the menu item and the tool button into line with them.
void telvTVMainWidget::toggleMenuBarSLOT() {
    if (fullScreen) return;
    QSize s = size();
    int h = barHeight(menuBar());
    if (shown(menuBar())) {
        menuBar()->hide();
        s.rheight() -= h;
    } else {
        menuBar()->show();
        s.rheight() += h;
    }
    resize(s);
}

void telvTVMainWidget::toggleStatusBarSLOT() {
    if (fullScreen) return;
    QSize s = size();
    int h = barHeight(status);
    if (shown(status)) {
        status->hide();
        s.rheight() -= h;
    } else {
        status->show();
        s.rheight() += h;
    }
    resize(s);
    // A checked item means hidden; toggleTVonlySLOT reads this mark to know whether the bar comes
    // back.
    items[itemHideStatusbar].setChecked(!shown(status));
}

void telvTVMainWidget::toggleToolBarSLOT() {
    if (fullScreen || toolBarFloats()) return;
    QSize s = size();
    int extent = toolBarExtent();
    // A bar at the side changes the window's width, any other its height.
    int& changes = toolBarAtSide() ? s.rwidth() : s.rheight();
    if (shown(toolBar_)) {
        toolBar_->hide();
        changes -= extent;
    } else {
        toolBar_->show();
        changes += extent;
    }
    resize(s);
    items[itemHideToolbar].setChecked(!shown(toolBar_));
}

void telvTVMainWidget::toggleTVonlySLOT() {
    if (fullScreen) return;
    QSize s = size();
    auto toolBarChange = [&](int sign) {
        if (toolBarFloats()) return;
        (toolBarAtSide() ? s.rwidth() : s.rheight()) += sign * toolBarExtent();
    };
    // The menu bar's state decides the direction. The marks of the other two items are left alone
    // while hiding, so they still tell which bars to restore: a status bar whose item was checked
    // beforehand stays hidden.
    if (shown(menuBar())) {
        s.rheight() -= barHeight(menuBar());
        menuBar()->hide();
        if (shown(status)) {
            s.rheight() -= barHeight(status);
            status->hide();
        }
        if (shown(toolBar_)) {
            toolBarChange(-1);
            toolBar_->hide();
        }
        items[itemHideToolbar].setEnabled(false);
        items[itemHideStatusbar].setEnabled(false);
    } else {
        menuBar()->show();
        s.rheight() += barHeight(menuBar());
        if (!items[itemHideStatusbar].isChecked()) {
            status->show();
            s.rheight() += barHeight(status);
        }
        if (!items[itemHideToolbar].isChecked()) {
            toolBar_->show();
            toolBarChange(1);
        }
        items[itemHideToolbar].setEnabled(true);
        items[itemHideStatusbar].setEnabled(true);
    }
    resize(s);
    items[itemHideAll].setChecked(!shown(menuBar()));
}

void telvTVMainWidget::volumeUpSLOT() {
    auto [right, left] = volumeStep(settings->vol_right, settings->vol_left, 5);
    emit volumeChangedSIGNAL(right, left);
}

void telvTVMainWidget::volumeDownSLOT() {
    auto [right, left] = volumeStep(settings->vol_right, settings->vol_left, -5);
    emit volumeChangedSIGNAL(right, left);
}

void telvTVMainWidget::volumeSLOT(int, int) {
    // The arguments are ignored: settings must already hold the new levels when this runs.
    if (fullScreen) screen->showOSDSLOT(nullptr, settings->vol_right, 0, 100, "Volume");
    status->changeItem(volumeText(settings->vol_left, settings->vol_right), 6);
}

void telvTVMainWidget::volMuteChangedSLOT() {
    // A setChecked made in code comes back here as the button's own signal; it is dropped once, or
    // the mute would be announced twice.
    if (muteGuard) {
        muteGuard = false;
        return;
    }
    emit volMuteChangedSIGNAL(settings->unmuted != 0);
    items[itemMute].setChecked(settings->unmuted == 0);
    emit audioMuteToggledSIGNAL();
    QToolButton* b = toolButton(7);
    // The button is down when muted, so equality here means it disagrees: with unmuted 0 and the
    // button up, both sides are false and it is pressed.
    if (b->isChecked() == (settings->unmuted != 0)) {
        muteGuard = true;
        b->setChecked(settings->unmuted == 0);
    }
}

void telvTVMainWidget::volMuteChangedExtSLOT(bool) {
    // The guard only stands while the button's own signal is on its way: a
    // button that already agrees sends none, and a guard left standing would
    // swallow the next mute from the menu or the key.
    QToolButton* b = toolButton(7);
    if (b->isChecked() != (settings->unmuted == 0)) {
        muteGuard = true;
        b->setChecked(settings->unmuted == 0);
    }
    items[itemMute].setChecked(settings->unmuted == 0);
    emit audioMuteToggledSIGNAL();
}

void telvTVMainWidget::showInfoSLOT() {
    if (fullScreen || settings->fs_infooverlay == 1)
        screen->showOSDSLOT(channels.currentItem(), -1024, 0, 0, nullptr);
}

void telvTVMainWidget::saveRCSLOT() {
    // -1 is kept, since readChannels takes it to mean the first program; otherwise the current
    // index is stored.
    if (settings->ol_channel != -1) settings->ol_channel = channels.current;
    settings->ol_geometry = frameGeometry();
    // What is visible now is saved, so bars put away by toggleTVonlySLOT are saved as hidden,
    // whatever their items' marks.
    settings->ol_toolbar = shown(toolBar_);
    settings->ol_menubar = shown(menuBar());
    settings->ol_statusbar = shown(status);
    if (!settings->writeConfig())
        QMessageBox::warning(this, QStringLiteral("Ravtel 0.7.4"),
                             i18n("Ravtel was not able to save options!"));
    else
        QMessageBox::information(this, QStringLiteral("Ravtel 0.7.4"), i18n("Options saved!"));
}

void telvTVMainWidget::dockSLOT(bool shownNow) {
    if (!capture) return;
    // Hiding sends 0 but leaves capture as it is, so showing again can send the same value.
    emit captureToggleSIGNAL(shownNow ? capture : 0);
}

void telvTVMainWidget::naSLOT() {
    QMessageBox::information(this, QStringLiteral("Ravtel 0.7.4"),
                             i18n("This function is not available in this version!"));
}
