// The ignore window (see zPelIgnoreQuery.h).  Its instance name is shared
// with the server dialog's, and so are the resources under it.
#include "zPelIgnoreQuery.h"

namespace {
const zPelPeopleQuery::Names ignoreNames = {"serverdialog", "IgnoreDialog", "Ignore List",
                                            "Ignore",       ".zPel.ignore", "Ignore Entry Edit",
                                            "Ignore"};
}

zPelIgnoreQuery::zPelIgnoreQuery(const xWidgetResInfo* path, QWidget* parent, const char* caption)
    : zPelPeopleQuery(path, parent, caption, ignoreNames) {}
