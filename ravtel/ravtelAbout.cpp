// The version appears in the caption, the about box and "--version" alike.
#include "ravtelAbout.h"

#include <KHelpMenu>
#include <KLocalizedString>

// Supplies the about text, wraps it in the KDE about data and makes the help menu from that, each
// function building on the one before.
QString ravtelAboutText() {
    // Only the description is translated; the version line stays the same in each language.
    return QString(17, ' ') + "Ravtel Version 0.7.4" + "\n\n" +
           i18n("A TV viewer for Video4Linux capture cards:\n"
                "the picture in a window or on the full screen,\n"
                "program lists, snapshots, video clips and the sound card's mixer.");
}

KAboutData ravtelAboutData() {
    return KAboutData("ravtel", "Ravtel", "0.7.4", ravtelAboutText(), KAboutLicense::GPL);
}

KHelpMenu* makeHelpMenu(QWidget* parent) {
    return new KHelpMenu(parent, ravtelAboutData());
}
