// The main window's program list: its files, imports, stepping, typed
// numbers, the clipboard, and the close request.
#include "DockWidget.h"
#include "cfreq.h"
#include "channelFile.h"
#include "coptions.h"
#include "cselector.h"
#include "ctab.h"
#include "mixer.h"
#include "ofullscreen.h"
#include "ogeneral.h"
#include "omixdev.h"
#include "osnapshot.h"
#include "otab.h"
#include "rcfile.h"
#include "statusItems.h"
#include "telvTVMainWidget.h"
#include "telvTVScreenWidget.h"
#include "telvTVscan.h"
#include "xawtvImport.h"

#include <KActionCollection>
#include <KLocalizedString>
#include <KShortcutsDialog>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Carries out the main window's commands on one shared program list, from loading and stepping to
// editing and scanning. newChannelListSIGNAL announces a changed list and channelChangedSIGNAL the
// current program, in that order where both are sent. Cutting, pasting, applying the program
// dialog and taking scan results set listChanged, which closeRequestSLOT checks before it quits.
// The program dialog and the options dialog are filled before they are shown, and their apply
// slots copy the values back.
const QString caption = QStringLiteral("Ravtel 0.7.4");

// Without a slash lastIndexOf gives -1, so the text is taken from position 0 and comes back whole;
// "/tmp/tv.ch" gives "tv.ch".
QString baseName(const QString& path) {
    return path.mid(path.lastIndexOf('/') + 1);
}

} // namespace

// The leading :: picks the free function, not this member. The list is announced whatever the
// result, but the current program only when the list holds at least one.
bool telvTVMainWidget::readChannels(const QString& path, bool noHeader) {
    bool ok = ::readChannels(path, noHeader, channels, *settings);
    emit newChannelListSIGNAL(&channels);
    if (channels.size() > 0) emit channelChangedSIGNAL();
    return ok;
}

bool telvTVMainWidget::writeChannels(const QString& path) {
    return ::writeChannels(path, channels);
}

void telvTVMainWidget::saveChannelsSLOT() {
    if (writeChannels(settings->dataDir + "/" + settings->channelListName))
        QMessageBox::information(this, caption,
                                 i18n("Programs saved to file ") + settings->channelListName);
    else
        QMessageBox::warning(this, caption,
                             i18n("Programs could not be saved to file ") +
                                 settings->channelListName);
}

void telvTVMainWidget::saveChannelsAsSLOT() {
    QString path = QFileDialog::getSaveFileName(this, QString(), settings->dataDir, "*.ch");
    // A cancelled dialog gives an empty path; the list's name and the status bar then stay as they
    // were.
    if (path.isEmpty()) return;
    bool ok = writeChannels(path);
    settings->channelListName = baseName(path);
    status->changeItem(settings->channelListName, 2);
    if (ok)
        QMessageBox::information(this, caption,
                                 i18n("Programs saved as file ") + settings->channelListName);
    else
        QMessageBox::warning(this, caption,
                             i18n("Programs could not be saved to file ") +
                                 settings->channelListName);
}

void telvTVMainWidget::loadChannelsSLOT() {
    QString path = QFileDialog::getOpenFileName(this, QString(), settings->dataDir, "*.ch");
    if (path.isEmpty()) return;
    readChannels(path, false);
    settings->channelListName = baseName(path);
    status->changeItem(settings->channelListName, 2);
}

// Reads with noHeader set, unlike loadChannelsSLOT. The list name in the settings stays, so a
// later plain save goes to the current list file and not to the imported one.
void telvTVMainWidget::importOSTRELChannelsSLOT() {
    QString path = QFileDialog::getOpenFileName(this, QString(), QDir::homePath(), "*.*");
    if (path.isEmpty()) return;
    readChannels(path, true);
}

void telvTVMainWidget::importXAWTVChannelsSLOT() {
    QString path = QFileDialog::getOpenFileName(this, QString(), QDir::homePath(), "*xawtv");
    if (path.isEmpty()) return;
    // A failed import sends neither signal and leaves the shown program alone.
    if (!importXawtv(path, channels, *settings)) return;
    emit newChannelListSIGNAL(&channels);
    emit channelChangedSIGNAL();
}

// The list starts with one placeholder made from the stored settings, because addChannelSLOT
// treats an empty list as fatal.
void telvTVMainWidget::newChannelsSLOT() {
    channels.clear();
    channels.append(channelFromSettings(*settings, "<no name>", "??"));
    emit newChannelListSIGNAL(&channels);
    emit channelChangedSIGNAL();
}

void telvTVMainWidget::channelUpSLOT() {
    channels.up();
    emit channelChangedSIGNAL();
}

void telvTVMainWidget::channelDownSLOT() {
    channels.down();
    emit channelChangedSIGNAL();
}

// A number that switchTo refuses changes nothing. An accepted one also turns capture on if it was
// off, after the new program has been announced.
void telvTVMainWidget::switchToChannelSLOT(int n) {
    if (!channels.switchTo(n)) return;
    emit channelChangedSIGNAL();
    if (!capture) captureToggleSLOT();
}

// Keys that typed does not consume go on to the base class, so ordinary window keys keep working.
// A consumed key may still complete no number: "^", "4", "2" gives -1, -1 and then 42, so the
// program switches once.
void telvTVMainWidget::keyPressEvent(QKeyEvent* e) {
    bool consumed = false;
    int n = typed.key(e->key(), consumed);
    if (!consumed) {
        KXmlGuiWindow::keyPressEvent(e);
        return;
    }
    if (n >= 0) switchToChannelSLOT(n);
}

void telvTVMainWidget::deleteChannelSLOT() {
    channel* c = channels.currentItem();
    if (!c) return;
    // The copy must come before the erase, which destroys the program c points to.
    clipboard = std::make_unique<channel>(*c);
    clipboardFromCopy = false;
    channels.items.erase(channels.items.begin() + channels.current);
    // Cutting the last of three programs leaves current at 2 with a size of 2, so it moves back to
    // 1. Cutting any other one leaves current on the program that followed.
    if (channels.current >= channels.size()) channels.current = channels.size() - 1;
    // Cutting the only program leaves a placeholder, never an empty list.
    if (channels.size() == 0) channels.append(channelFromSettings(*settings, "<no name>", "??"));
    // A cut is a change the close request must ask about.
    listChanged = true;
    emit newChannelListSIGNAL(&channels);
    emit channelChangedSIGNAL();
}

void telvTVMainWidget::copyChannelSLOT() {
    channel* c = channels.currentItem();
    if (!c) return;
    // The clipboard owns its own copy, so editing or cutting the program later does not alter it.
    clipboard = std::make_unique<channel>(*c);
    clipboardFromCopy = true;
}

// Inserts in front of the current program and makes the new one current; with no current program
// (-1) it goes to the top. A fresh copy is inserted, so the same clipboard can be pasted again.
void telvTVMainWidget::pasteChannelSLOT() {
    if (!clipboard) return;
    int at = channels.current < 0 ? 0 : channels.current;
    channels.items.insert(channels.items.begin() + at, std::make_unique<channel>(*clipboard));
    channels.current = at;
    listChanged = true;
    emit newChannelListSIGNAL(&channels);
    emit channelChangedSIGNAL();
}

// Both pages must show the same program, since applyTabSLOT takes the names, norm, input and
// country from one and the picture values from the other.
void telvTVMainWidget::loadSetupPages() {
    setup->options()->setDataSLOT(channels.currentItem());
    setup->selector()->setDataSLOT(channels.currentItem());
}

void telvTVMainWidget::addChannelSLOT() {
    // qFatal ends the process. The slots that clear or cut the list put a program back, so this is
    // not a normal state.
    if (channels.size() == 0) qFatal("main: hardcore error 00003");
    loadSetupPages();
    // applyTabSLOT inserts a new program when this is false. The pages start with the current
    // program's values, which serve as the template.
    editMode = false;
    setup->setWindowTitle(i18n("Ravtel - Add a new program"));
    setup->show();
}

void telvTVMainWidget::editChannelSLOT() {
    channel* c = channels.currentItem();
    if (!c) return;
    loadSetupPages();
    // Makes applyTabSLOT write into the program that is current when it runs, not into a
    // remembered one.
    editMode = true;
    setup->setWindowTitle(i18n("Ravtel - Edit program <") + c->name + ">");
    setup->show();
}

void telvTVMainWidget::defaultTabSLOT() {
    if (channels.size() > 0) loadSetupPages();
    emit channelChangedSIGNAL();
}

// Cancelling has written nothing to the list, so announcing the current program again is all that
// is needed for its stored values to be taken up.
void telvTVMainWidget::cancelTabSLOT() {
    emit channelChangedSIGNAL();
}

// Gathers the program from three pages of the dialog, then either changes the current program or
// inserts a new one in front of it, depending on editMode.
void telvTVMainWidget::applyTabSLOT() {
    listChanged = true;
    const channel& sel = setup->selector()->program();
    const channel& pic = setup->options()->program();
    int frequency = setup->frequency()->getFrequency();
    // Everything but the two names, which an edit compares first.
    auto takeValues = [&](channel& c) {
        c.frequency = frequency;
        c.norm = sel.norm;
        c.input = sel.input;
        c.country = sel.country;
        c.color = pic.color;
        c.brightness = pic.brightness;
        c.hue = pic.hue;
        c.contrast = pic.contrast;
    };
    if (editMode) {
        channel* c = channels.currentItem();
        if (c) {
            takeValues(*c);
            // A missing text counts as different from a present one.
            bool renamed = c->channelName.isNull() != sel.channelName.isNull() ||
                           c->channelName != sel.channelName ||
                           c->name.isNull() != sel.name.isNull() || c->name != sel.name;
            // The comparison has to come before these two lines, or the names would always match.
            // Qt treats a null and an empty QString as equal, hence the separate isNull tests.
            c->channelName = sel.channelName;
            c->name = sel.name;
            // The list is announced again only for a changed name; a new brightness, for example,
            // sends just channelChangedSIGNAL.
            if (renamed) emit newChannelListSIGNAL(&channels);
        }
    } else {
        auto c = std::make_unique<channel>();
        takeValues(*c);
        c->name = sel.name;
        c->channelName = sel.channelName;
        // Same place as a paste: with current at 3 the new program becomes number 3 and the old
        // one moves to 4.
        int at = channels.current < 0 ? 0 : channels.current;
        channels.items.insert(channels.items.begin() + at, std::move(c));
        channels.current = at;
        emit newChannelListSIGNAL(&channels);
    }
    emit channelChangedSIGNAL();
}
void telvTVMainWidget::defaultMtabSLOT() {
    options_->mixerPage()->setData(settings);
    options_->snapshot()->setData(settings);
    options_->general()->setData(settings);
    options_->screen()->setData(settings);
}

// The pages are refilled from the settings each time, so the dialog opens with the stored values.
void telvTVMainWidget::setupSLOT() {
    defaultMtabSLOT();
    options_->show();
}

// Takes from each page just the fields that belong to it. Assigning a whole record would overwrite
// what the other pages supplied.
void telvTVMainWidget::applyMtabSLOT() {
    const rcfile& mix = options_->mixerPage()->data();
    settings->vol_right = mix.vol_right;
    settings->use_tv_volume = mix.use_tv_volume;
    settings->use_master_volume = mix.use_master_volume;
    settings->mixerDevice = mix.mixerDevice;
    const rcfile& ss = options_->snapshot()->data();
    settings->ss_fixed = ss.ss_fixed;
    settings->ss_width = ss.ss_width;
    settings->ss_height = ss.ss_height;
    settings->ss_format = ss.ss_format;
    settings->ss_prefix = options_->snapshot()->getDirectory();
    settings->ss_quality = ss.ss_quality;
    const rcfile& fs = options_->screen()->data();
    settings->autoar = fs.autoar;
    settings->fixar = fs.fixar;
    settings->aspect_ratio = fs.aspect_ratio;
    const rcfile& gen = options_->general()->data();
    settings->capture = gen.capture;
    settings->autosave = gen.autosave;
    settings->screensaver = gen.screensaver;
    settings->ol_restore = gen.ol_restore;
    settings->posOfChannelBox = gen.posOfChannelBox;
    settings->autoplaceChannelBox = gen.autoplaceChannelBox;
    settings->ol_channel = gen.ol_channel;
    settings->ol_tooltips = gen.ol_tooltips;
    settings->ol_allowdocking = gen.ol_allowdocking;
    settings->fs_res = fs.fs_res;
    settings->fs_infooverlay = fs.fs_infooverlay;
    settings->fs_switch_res = fs.fs_switch_res;
    // fs_res is an index into modeLines. With three modes 0 to 2 are accepted; any other value,
    // such as -1, leaves fs_x and fs_y as they were.
    if (settings->fs_res >= 0 && settings->fs_res < static_cast<int>(modeLines.size())) {
        settings->fs_x = modeLines[static_cast<size_t>(settings->fs_res)].width;
        settings->fs_y = modeLines[static_cast<size_t>(settings->fs_res)].height;
    }
    emit volumeChangedSIGNAL(settings->vol_right, settings->vol_left);
    if (settings->ol_allowdocking)
        dockIcon->dock();
    else
        dockIcon->undock();
}

// Sets the device back to the stored volumes, or to silence on both sides while muted. Without a
// mixer there is nothing to restore.
void telvTVMainWidget::cancelMtabSLOT() {
    if (!mixerDevice) return;
    if (settings->unmuted) {
        mixerDevice->setVolume(settings->vol_left, VOL_LEFT);
        mixerDevice->setVolume(settings->vol_right, VOL_RIGHT);
    } else {
        mixerDevice->setVolume(0, VOL_BOTH);
    }
}
void telvTVMainWidget::scanChannelsSLOT() {
    if (scanner) return; // one scan at a time
    // No parent is given, so the unique_ptr is the only owner until readyScanChannelsSLOT releases
    // it.
    scanner = std::make_unique<telvTVscan>(nullptr, "scanner", settings, screen->getDevice());
    connect(scanner.get(), &telvTVscan::readyScanChannelsSIGNAL, this,
            &telvTVMainWidget::readyScanChannelsSLOT);
    // These three connections let the scanner drive the screen's tuner: each frequency, input or
    // norm it tries goes straight to the screen.
    connect(scanner.get(), &telvTVscan::frequencyChangedSIGNAL, screen,
            &telvTVScreenWidget::changeFrequencySLOT);
    connect(scanner.get(), &telvTVscan::inputChangedSIGNAL, screen,
            &telvTVScreenWidget::changeSourceSLOT);
    connect(scanner.get(), &telvTVscan::normChangedSIGNAL, screen,
            &telvTVScreenWidget::changeNormSLOT);
    scanner->setDataSLOT(&channels);
    scanner->show();
}

void telvTVMainWidget::readyScanChannelsSLOT(int found) {
    if (!scanner) return;
    // Kept even when the scan found nothing or its programs are turned down.
    settings->country_id = scanner->countryId();
    // The message box below runs an event loop of its own, so a second ready signal could enter
    // this slot again while the question is open.
    scanner->disconnect(this);
    scanner->hide();
    bool take = found != 0;
    if (take) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("Ravtel"),
                        i18n("Several new programs where found.\nDo you want to\n\t append them to "
                             "the existing list or\n\t create a new list?"),
                        QMessageBox::NoButton, this);
        QPushButton* append = box.addButton(i18n("&Append"), QMessageBox::AcceptRole);
        QPushButton* fresh = box.addButton(i18n("&New"), QMessageBox::DestructiveRole);
        QPushButton* cancel = box.addButton(i18n("&Cancel"), QMessageBox::RejectRole);
        box.setDefaultButton(append);
        box.setEscapeButton(cancel);
        box.exec();
        // Cancel and the Escape key both leave take false, and the list stays as it was.
        take = box.clickedButton() == append || box.clickedButton() == fresh;
        // Only the choice of a new list empties the old one; for Append the found programs go
        // behind those already there.
        if (box.clickedButton() == fresh) channels.clear();
    }
    if (take) {
        // The programs are moved out of the scanner, so they outlive it.
        for (auto& c : scanner->takeFound())
            channels.items.push_back(std::move(c));
        // The first program of the whole list becomes current, which after Append is an old one.
        channels.current = channels.size() > 0 ? 0 : -1;
        // A merged scan is a change the close request must ask about.
        listChanged = true;
        emit newChannelListSIGNAL(&channels);
        emit channelChangedSIGNAL();
    }
    // The scanner is still delivering its signal: it goes once that is done,
    // and with it whatever it found and nobody took.
    emit channelChangedSIGNAL();
    // release() also empties the pointer, and that is what lets scanChannelsSLOT start another
    // scan.
    scanner.release()->deleteLater();
}

void telvTVMainWidget::userKeysConfigSLOT() {
    // Saved when the dialog is left with OK.
    KShortcutsDialog::showDialog(actionCollection(), KShortcutsEditor::LetterShortcutsAllowed,
                                 this);
}

void telvTVMainWidget::closeRequestSLOT() {
    // The question comes before the recording is ended, so Cancel leaves both the window and a
    // running recording as they were. With autosave on nothing is asked.
    if (!settings->autosave && listChanged) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("Ravtel"),
                        i18n("Some program settings where changed.\nDo you want to save them?"),
                        QMessageBox::NoButton, this);
        QPushButton* save = box.addButton(i18n("&Save"), QMessageBox::AcceptRole);
        QPushButton* drop = box.addButton(i18n("&Don't save"), QMessageBox::DestructiveRole);
        QPushButton* cancel = box.addButton(i18n("&Cancel"), QMessageBox::RejectRole);
        box.setDefaultButton(save);
        box.setEscapeButton(cancel);
        box.exec();
        if (box.clickedButton() == save)
            writeChannels(settings->dataDir + "/" + settings->channelListName);
        else if (box.clickedButton() != drop)
            return;
    }
    // A recording runs inside an event of its own: it ends before the
    // windows it writes for go.
    if (screen->isRecording()) screen->endVideoClipSLOT();
    qApp->quit();
}
