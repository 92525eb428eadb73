// The main window's widgets and slots.
#include "MainWnd.h"

#include "AboutBox.h"
#include "InfoWnd.h"
#include "MainWndSettingsMPEG.h"
#include "ProgressWnd.h"
#include "TimerStatus.h"
#include "TimerWnd.h"
#include "fonts.h"
#include "libgrab.h"
#include "placed.h"
#include "version.h"

#include <KConfigGroup>
#include <KConfigGui>
#include <KSharedConfig>
#include <QApplication>
#include <QGroupBox>
#include <QStringList>
#include <cstdio>
#include <cstring>
#include <memory>

// Builds the main window and turns its buttons into engine runs, dialogs and saved settings. The
// base constructor connects the buttons to virtual slots that MainWnd overrides, so a click ends
// up in the derived class. The settings are held in the widgets of SettingsTab: a grab or a
// conversion first copies them to the engine and then opens a modal progress window, while saving
// and restoring move the same options between those widgets and a KConfig. The timer hides the
// window and starts the same grab run through a signal.
MainWndData::MainWndData(QWidget* parent, const char* name) : QFrame(parent) {
    setObjectName(name ? name : "MainWnd");
    setFixedSize(480, 380);
    auto* group = placed(new QGroupBox(this), "ButtonGroup_7", 0, 0, 480, 380);
    auto* about = placed(new QPushButton("kavrelgrab 0.15", group), "AboutButton", 10, 8, 460, 40);
    about->setFont(pixelFont("Times", 30, true, true));
    QPalette palette = about->palette();
    palette.setColor(QPalette::Button, QColor(0, 0, 128));
    palette.setColor(QPalette::ButtonText, QColor(255, 255, 192));
    about->setPalette(palette);
    SettingsTab =
        placed(new MainWndSettings(group, "SettingsTab"), "SettingsTab", 10, 52, 460, 240);
    SettingsTab->setFixedSize(460, 240);
    QFont small = pixelFont("helvetica", 12);
    auto button = [&](const char* text, const char* object, int x, int y, int w) {
        auto* b = placed(new QPushButton(text, group), object, x, y, w, 30);
        return b;
    };
    struct Preset {
        const char* text;
        const char* object;
        void (MainWndData::*slot)();
    };
    const Preset presets[] = {{"Default", "DefaultButton", &MainWndData::setDefaults},
                              {"High Quality", "HighQButton", &MainWndData::setHiQ},
                              {"Low Space", "LowSButton", &MainWndData::setLowS},
                              {"WebTV", "WebTVButton", &MainWndData::setWebTV},
                              {"Save Settings", "PushButton_10", &MainWndData::saveSettings}};
    // Five buttons, 88 wide and 92 apart, start at x = 10, 102, 194, 286 and 378, so the last one
    // ends at 466 inside the 480 wide frame.
    int x = 10;
    for (const Preset& p : presets) {
        QPushButton* b = button(p.text, p.object, x, 298, 88);
        b->setFont(small);
        connect(b, &QPushButton::clicked, this, p.slot);
        x += 92;
    }
    const Preset runs[] = {{"&Run!", "RunButton", &MainWndData::runGrab},
                           {"&Convert", "ConvButton", &MainWndData::runConv},
                           {"&Info", "InfoButton", &MainWndData::runInfo},
                           {"&Timer", "PushButton_11", &MainWndData::runTimer},
                           {"E&xit", "ExitButton", &MainWndData::quit}};
    x = 10;
    for (const Preset& p : runs) {
        QPushButton* b = button(p.text, p.object, x, 338, 88);
        b->setAutoDefault(true);
        connect(b, &QPushButton::clicked, this, p.slot);
        // RunButton is set by this name match alone, and MainWnd's constructor uses the pointer,
        // so the name here and the one in the table must stay equal.
        if (std::strcmp(p.object, "RunButton") == 0) RunButton = b;
        x += 92;
    }
    connect(about, &QPushButton::clicked, this, &MainWndData::openAboutBox);
}

MainWnd::MainWnd(QWidget* parent, const char* name) : MainWndData(parent, name) {
    std::string caption = kavrelgrab_version;
    // The text from " [" on is dropped: "name 1.0 [extra]" becomes "name 1.0". Without a bracket
    // find() returns npos and substr() keeps the whole text.
    caption = caption.substr(0, caption.find(" ["));
    if (parent) parent->setWindowTitle(caption.c_str());
    RunButton->setDefault(true);
}

// Walks the option table by index until optionAt() returns false past the last row. A guarded
// option whose box is off is sent as an empty value.
void MainWnd::copySettings() {
    std::string name, value;
    for (int i = 0; SettingsTab->optionAt(i, name, value); ++i)
        libgrab_configure(name.c_str(), value.c_str());
}

void MainWnd::runGrab() {
    copySettings();
    ProgressWnd progress(this, "progresswnd");
    progress.exec();
}

// Starts from the full copy and then overwrites some of the engine's options, so copySettings()
// has to come first. The dialog's fields stay as they are.
void MainWnd::configureConversion() {
    copySettings();
    std::string value;
    // The conversion reads what the grab wrote, whatever its name.
    SettingsTab->getOption("grabname", value);
    libgrab_configure("inputname", value.c_str());
    SettingsTab->getOption("grab_file_fmt", value);
    libgrab_configure("input_file_fmt", value.c_str());
    // MPEG output ends at the MPEG page's last frame, which the grab's
    // switched-off limit left unsaid ("mpeg output needs -l option").
    SettingsTab->getOption("conv_file_fmt", value);
    std::string limit;
    SettingsTab->getOption("limit", limit);
    // With MPEG output on and the limit box off, "limit" reads as empty although the MPEG page's
    // field may still hold, say, 250; that text is then sent. With the box on, copySettings() has
    // already sent the limit.
    if (!value.empty() && limit.empty())
        libgrab_configure("limit",
                          SettingsTab->mpeg->EndLineEdit->text().toLocal8Bit().constData());
}

void MainWnd::runConv() {
    configureConversion();
    std::string value;
    ProgressWnd progress(this, "progresswnd");
    // Without MPEG output the pass converts nothing; the window says so.
    SettingsTab->getOption("conv_file_fmt", value);
    if (value.empty()) progress.setEndNote("nothing converted: MPEG output is off");
    progress.exec();
}

void MainWnd::runInfo() {
    std::string device;
    SettingsTab->getOption("grabdevice", device);
    InfoWnd info(device.c_str(), this, "info");
    info.exec();
}

void MainWnd::openAboutBox() {
    AboutBox about(this, "about");
    about.exec();
}

void MainWnd::runTimer() {
    // The status window has to outlive the block below, while the question dialog is destroyed at
    // the block's end, before the wait begins.
    std::unique_ptr<TimerStatus> status;
    {
        TimerWnd ask(this);
        if (ask.exec() != QDialog::Accepted) return;
        status = std::make_unique<TimerStatus>(ask.startTime(), ask.restartWhenDone(),
                                               ask.dayOffset(), this);
    }
    // Each execute signal goes through runGrab(), which copies the settings again, so a timed run
    // uses what the dialog holds when it starts.
    connect(status.get(), &TimerStatus::execute, this, &MainWnd::runGrab);
    QWidget* top = window();
    top->hide();
    // exec() returns when the status window is done; until then the main window stays hidden.
    status->exec();
    top->show();
}

void MainWnd::setDefaults() {
    SettingsTab->presetDefaults();
}
void MainWnd::setHiQ() {
    SettingsTab->presetHiQ();
}
void MainWnd::setLowS() {
    SettingsTab->presetLowS();
}
void MainWnd::setWebTV() {
    SettingsTab->presetWebTV();
}

void MainWnd::quit() {
    qApp->quit();
}

// A restored value passes its field's rule as a typed one does; one that
// fails leaves the field as it was, and the user hears of it once.
void MainWnd::restoreSettings(KConfig* config) {
    // The group has to be the one writeSettings() uses, or the saved keys are not found.
    KConfigGroup group(config, QString());
    std::string name, value;
    QStringList refused;
    auto restore = [&](const char* key) {
        // A key that was not saved leaves its field as it is and does not count as refused.
        if (!group.hasKey(key)) return;
        if (!SettingsTab->restoreOption(key,
                                        group.readEntry(key, QString()).toLocal8Bit().constData()))
            refused << key;
    };
    // The channel is held back because its check counts the items in the current list, which
    // updateSrc() rebuilds below with item 0 selected. A saved channel of 2 passes only if the new
    // list has at least three items.
    for (int i = 0; SettingsTab->optionAt(i, name, value); ++i)
        if (name != "channel") restore(name.c_str());
    // The channel list belongs to the restored device, and the restored
    // channel is an item of that list.
    SettingsTab->grab->updateSrc();
    restore("channel");
    if (!refused.isEmpty())
        std::fprintf(stderr, "kavrelgrab: settings out of range, defaults kept: %s\n",
                     qPrintable(refused.join(", ")));
}

void MainWnd::writeSettings(KConfig* config) {
    KConfigGroup group(config, QString());
    std::string name, value;
    // Values are saved as the dialog reads them, so a guarded option that is off is saved as empty
    // and the text left in its disabled field is not kept.
    for (int i = 0; SettingsTab->optionAt(i, name, value); ++i)
        group.writeEntry(name.c_str(), QString::fromLocal8Bit(value.c_str()), KConfig::Persistent);
    // The entries reach the disk in sync(), so a failed write shows here and not at writeEntry().
    if (!config->sync()) std::fprintf(stderr, "kavrelgrab: cannot write the settings\n");
}

void MainWnd::saveSettings() {
    writeSettings(KSharedConfig::openConfig().data());
}

void MainWnd::saveSession() {
    // The session's configuration exists once the session manager named the
    // session (main() names it as the request arrives).
    if (KConfig* session = KConfigGui::sessionConfig()) writeSettings(session);
}
