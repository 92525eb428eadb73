// The channel setup dialog: the program, picture and frequency pages in
// tabs with Cancel, OK and Defaults.
#pragma once

#include "tabDialog.h"

class cfreq;
class coptions;
class cselector;
class rcfile;
class v4lxif;

class ctab : public tabDialog {
    Q_OBJECT
  public:
    ctab(rcfile* settings, v4lxif* device);
    cselector* selector() const { return sel; }
    coptions* options() const { return opts; }
    cfreq* frequency() const { return freq; }

  private:
    cselector* sel;
    coptions* opts;
    cfreq* freq;
};
