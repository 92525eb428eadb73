// Built once with the main window and only shown and hidden afterwards.
#include "ctab.h"

#include "cfreq.h"
#include "coptions.h"
#include "cselector.h"

#include <KLocalizedString>
#include <QTabWidget>

ctab::ctab(rcfile* settings, v4lxif* device) : tabDialog(false) {
    setObjectName("ctab");
    setWindowTitle(i18n("Channel Setup"));
    sel = new cselector(tabs(), "selector", settings, device);
    opts = new coptions(tabs());
    freq = new cfreq(tabs());
    tabs()->addTab(sel, i18n("&Program"));
    tabs()->addTab(opts, i18n("&Options"));
    tabs()->addTab(freq, i18n("&Frequency"));
    setFixedSize(sizeHint().expandedTo(QSize(410, 290)));
}
