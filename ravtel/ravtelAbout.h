// Who the viewer is for KDE: the about data and the standard help menu.
#pragma once

#include <KAboutData>

class KHelpMenu;
class QWidget;

QString ravtelAboutText();
KAboutData ravtelAboutData();
// Owned by `parent`.
KHelpMenu* makeHelpMenu(QWidget* parent);
