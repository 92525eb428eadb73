// The widget factory: one builder per widget term name, and the font terms
// and the dialog widget that this front-end builds itself.
#include <cstring>

#include "ZDialogWidget.h"
#include "ZGuiQt.h"

namespace {
using Builder = ZWidget* (*)(ZGuiQt*, QWidget*, const ZSLTerm&);

// Widget classes that are not built yet give no widget, as an unknown name
// does: the caller drops the child.
ZWidget* notBuiltYet(ZGuiQt*, QWidget*, const ZSLTerm&) {
    return nullptr;
}
} // namespace

namespace {
// Names are compared exactly, in this order; the first equal one builds.
struct FactoryEntry {
    const char* name;
    Builder build;
};
const FactoryEntry factoryTable[] = {
    {"Frame", notBuiltYet},
    {"Dialog", [](ZGuiQt* g, QWidget* p, const ZSLTerm& t) { return g->createDialogWidget(p, t); }},
    {"Pushbutton", notBuiltYet},
    {"Label", notBuiltYet},
    {"RichText", notBuiltYet},
    {"Header", notBuiltYet},
    {"Checkbox", notBuiltYet},
    {"Radiobutton", notBuiltYet},
    {"Textentry", notBuiltYet},
    {"Password", notBuiltYet},
    {"VBox", notBuiltYet},
    {"HBox", notBuiltYet},
    {"SelectionBox", notBuiltYet},
    {"MultiSelectionBox", notBuiltYet},
    {"ProgressBar", notBuiltYet},
    {"FontSize", [](ZGuiQt* g, QWidget* p, const ZSLTerm& t) { return g->applyFontSize(p, t); }},
    {"FixedFont", [](ZGuiQt* g, QWidget* p, const ZSLTerm& t) { return g->applyFixedFont(p, t); }},
    {"ZarnImage", notBuiltYet},
    {"VelkImage", notBuiltYet},
};
} // namespace

ZWidget* ZGuiQt::createWidget(QWidget* parent, const ZSLValue& term) {
    if (term.isNull() || !term->isTerm()) return nullptr;
    ZSLTerm t(static_cast<ZSLTermRep*>(term.rep()));
    const std::string& name = t->name();
    for (const FactoryEntry& entry : factoryTable)
        if (name == entry.name) return entry.build(this, parent, t);
    return nullptr;
}

ZWidget* ZGuiQt::createDialogWidget(QWidget* parent, const ZSLTerm& term) {
    auto* w = new ZDialogWidget(this, getIdArg(term, 0), parent, currentDialog_);
    return w;
}

ZWidget* ZGuiQt::applyFontSize(QWidget* parent, const ZSLTerm& term) {
    int64_t size = getIntegerArg(term, 0, 0);
    ZSLTerm child = getTermArg(term, 1);
    if (child.isNull()) return nullptr;
    QFont kept = uiFont_;
    if (size > 0 && size <= 1000) uiFont_.setPointSize(static_cast<int>(size));
    ZWidget* built = createWidget(parent, child);
    uiFont_ = kept;
    return built;
}

ZWidget* ZGuiQt::applyFixedFont(QWidget* parent, const ZSLTerm& term) {
    QFont kept = uiFont_;
    uiFont_.setFamily("fixed");
    ZWidget* built = nullptr;
    ZSLTerm child = getTermArg(term, 0);
    if (!child.isNull()) built = createWidget(parent, child);
    uiFont_ = kept;
    return built;
}
