// The option table, in the order of the help text.
#include "ravtelOptions.h"

// Registers the command-line options with the parser and reads the capture switch back.
// addRavtelOptions has to run before the command line is parsed; captureOption is for afterwards.
void addRavtelOptions(parsecl& p) {
    p.addOption(optBpp, "-b", "--bpp", "n", "color depth of the display is n (n=8,15,16,24,32)");
    p.addOption(optPalette, "-p", "--palette", "n",
                "set palette of display (see help for details)");
    p.addOption(optShift, "-s", "--shift", "<value>",
                "shift frame buffer (image) by <value> bytes");
    p.addOption(optRefresh, "-r", "--refresh", "<value>", "0: never, 1: smart, 3: clean");
    p.addOption(optDevice, "-l", "--device", "<file>", "use <file> as video4linux device");
    p.addOption(optCapture, "-c", "--capture", "[on|off]", "force capture mode to be on or off");
    p.addOption(optNoVme, "-x", "--no_vme", "", "disable XFree extentions (VidMode Extension)");
}

// The comparison is case-sensitive: "on" gives 1, but "ON" counts as another word and returns the
// stored value.
int captureOption(const parsecl& p, int stored) {
    QString word = p.getString(optCapture, QString());
    if (word == "on") return 1;
    if (word == "off") return 0;
    return stored;
}
