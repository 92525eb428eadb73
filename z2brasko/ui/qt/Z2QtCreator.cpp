// The creator of the "qt" component.  It lives in the program, while the Qt
// front-end itself is a module loaded the first time "qt" is asked for, so
// that a run without it does not load Qt and the libraries under it.
#include "Z2ModuleCreator.h"

namespace {
Z2ModuleCreator qtCreator({"qt", "z2brasko-qt.so", "z2CreateQtComponent", "Qt", 1});
} // namespace
