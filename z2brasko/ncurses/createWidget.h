// The widget factory: a widget term of a dialog description becomes a tree
// of curses widgets.
#pragma once

#include "NCWidget.h"

// The new widget, owned by `parent`, or none; `stretch` becomes its layout
// flag before its children are built.  Widget classes that the text
// front-end does not have yet are built as plain widgets with the same id
// and children.
NCWidget* createWidget(ZGui* ui, NCWidget* parent, const ZSLTerm& term, bool stretch);
