// Built once with the main window; every opening starts from the settings
// of that moment.
#include "otab.h"

#include "ofullscreen.h"
#include "ogeneral.h"
#include "omixdev.h"
#include "osnapshot.h"

#include <KLocalizedString>
#include <QTabWidget>

otab::otab(const QStringList* modes, mixer* tvMixer, bool cardHasVolume) : tabDialog(true) {
    setObjectName("otab");
    setWindowTitle(i18n("General Options"));
    gen = new ogeneral(tabs());
    ss = new osnapshot(tabs());
    fs = new ofullscreen(tabs(), modes);
    mixdev = new omixdev(tabs(), tvMixer, cardHasVolume);
    tabs()->addTab(gen, i18n("&General"));
    tabs()->addTab(ss, i18n("S&nap Shot"));
    tabs()->addTab(fs, i18n("&Screen"));
    tabs()->addTab(mixdev, i18n("&Mixer"));
    setFixedSize(sizeHint().expandedTo(QSize(415, 370)));
}
