// The channel setup dialog: the program, picture and frequency pages in
// tabs with Cancel, OK and Defaults.
#pragma once

#include <QDialog>

class QTabWidget;
class cfreq;
class coptions;
class cselector;
class rcfile;
class v4lxif;

class ctab : public QDialog {
    Q_OBJECT
  public:
    ctab(rcfile* settings, v4lxif* device);
    cselector* selector() const { return sel; }
    coptions* options() const { return opts; }
    cfreq* frequency() const { return freq; }

  signals:
    void applyButtonPressed();
    void cancelButtonPressed();
    void defaultButtonPressed();

  private:
    QTabWidget* tabs;
    cselector* sel;
    coptions* opts;
    cfreq* freq;
};
