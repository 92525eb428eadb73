// The options dialog: general, snapshot, screen and mixer pages, each on
// a private copy of the settings until OK.
#pragma once

#include <QDialog>
#include <QStringList>

class mixer;
class ofullscreen;
class ogeneral;
class omixdev;
class osnapshot;

class otab : public QDialog {
    Q_OBJECT
  public:
    otab(const QStringList* modes, mixer* tvMixer, bool cardHasVolume);
    ogeneral* general() const { return gen; }
    osnapshot* snapshot() const { return ss; }
    ofullscreen* screen() const { return fs; }
    omixdev* mixerPage() const { return mixdev; }

  signals:
    void applyButtonPressed();
    void cancelButtonPressed();
    void defaultButtonPressed();

  private:
    ogeneral* gen;
    osnapshot* ss;
    ofullscreen* fs;
    omixdev* mixdev;
};
