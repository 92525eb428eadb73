// The one X resource database of the process, merged from built-in lines,
// $HOME/.Xdefaults, an extra file, the application defaults file and the
// command line, and the widgets' own built-in lines merged later as the
// weakest defaults.  Xlib's resource manager does the matching; it needs no
// display.
#pragma once

#include "xWidgetResInfo.h"

// Xlib's own handle type, declared here so that users of the database do not
// get Xlib's macros (None, Bool, Status) next to Qt's headers.
typedef struct _XrmHashBucketRec* XrmDatabase;
// The option table of XrmParseCommand (an XrmOptionDescRec array); opaque
// here for the same reason.
using xResOptionTable = void;

class xResources {
  public:
    // builtIn: null-terminated resource lines ("ZPEL*Background: 0xc3c3c3");
    // options/count go to XrmParseCommand (the IRC client passes none, so no
    // command-line word becomes a resource); extraFile may be null.
    // The first database built becomes the process-wide one.
    xResources(const char** builtIn, xResOptionTable** options, int count, int* argc, char** argv,
               const char* extraFile);
    ~xResources();
    xResources(const xResources&) = delete;
    xResources& operator=(const xResources&) = delete;

    // The value of path.name / classPath.className, null when unset.  The
    // text belongs to the database.
    const char* get(const xWidgetResInfo* path, const char* name, const char* className) const;
    void put(const xWidgetResInfo* path, const char* name, const char* value);
    void putClass(const xWidgetResInfo* path, const char* className, const char* value);
    // Lines a widget class brings: merged under everything already there.
    void setWdgetInit(const char** lines);

    // The process-wide database, null before the application built it.
    static xResources* instance();

    // Where the application defaults file of a program lives.
    static constexpr const char* appDefaultsDir = "/usr/lib/X11/app-defaults/";

  private:
    XrmDatabase db_ = nullptr;
};
