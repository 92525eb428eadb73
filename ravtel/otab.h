// The options dialog: general, snapshot, screen and mixer pages, each on
// a private copy of the settings until OK.
#pragma once

#include "tabDialog.h"

#include <QStringList>

class mixer;
class ofullscreen;
class ogeneral;
class omixdev;
class osnapshot;

class otab : public tabDialog {
    Q_OBJECT
  public:
    otab(const QStringList* modes, mixer* tvMixer, bool cardHasVolume);
    ogeneral* general() const { return gen; }
    osnapshot* snapshot() const { return ss; }
    ofullscreen* screen() const { return fs; }
    omixdev* mixerPage() const { return mixdev; }

  private:
    ogeneral* gen;
    osnapshot* ss;
    ofullscreen* fs;
    omixdev* mixdev;
};
