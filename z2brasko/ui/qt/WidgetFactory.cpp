// The widget factory: one builder per widget term name, and the font terms
// and the dialog widget that this front-end builds itself.
#include <cstring>

#include <QPushButton>

#include "ZCheckbox.h"
#include "ZDialog.h"
#include "ZDialogWidget.h"
#include "ZGuiQt.h"
#include "ZImage.h"
#include "ZLabel.h"
#include "ZLayoutBox.h"
#include "ZMultiSelectionBox.h"
#include "ZProgressBar.h"
#include "ZPushbutton.h"
#include "ZRadiobutton.h"
#include "ZRichText.h"
#include "ZSelectionBox.h"
#include "ZTextentry.h"

namespace {
using Builder = ZWidget* (*)(ZGuiQt*, QWidget*, const ZSLTerm&);

// Names are compared exactly, in this order; the first equal one builds.
struct FactoryEntry {
    const char* name;
    Builder build;
};
// Each use makes a lambda without captures, which is what lets it convert to the plain Builder
// pointer. The call runs on g and may name only p and t.
#define ZBUILD(call) [](ZGuiQt* g, QWidget* p, const ZSLTerm& t) -> ZWidget* { return g->call; }
const FactoryEntry factoryTable[] = {
    {"Frame", ZBUILD(createFrame(p, t))},
    {"Dialog", ZBUILD(createDialogWidget(p, t))},
    {"Pushbutton", ZBUILD(createPushbutton(p, t))},
    {"Label", ZBUILD(createLabel(p, t, false))},
    {"RichText", ZBUILD(createRichText(p, t))},
    {"Header", ZBUILD(createLabel(p, t, true))},
    {"Checkbox", ZBUILD(createCheckbox(p, t))},
    {"Radiobutton", ZBUILD(createRadiobutton(p, t))},
    {"Textentry", ZBUILD(createTextentry(p, t, false))},
    {"Password", ZBUILD(createTextentry(p, t, true))},
    {"VBox", ZBUILD(createBox(p, t, false))},
    {"HBox", ZBUILD(createBox(p, t, true))},
    {"SelectionBox", ZBUILD(createSelectionBox(p, t, false))},
    {"MultiSelectionBox", ZBUILD(createSelectionBox(p, t, true))},
    {"ProgressBar", ZBUILD(createProgressBar(p, t))},
    {"FontSize", ZBUILD(applyFontSize(p, t))},
    {"FixedFont", ZBUILD(applyFixedFont(p, t))},
    {"ZarnImage", ZBUILD(createImage(p, t, true))},
    {"VelkImage", ZBUILD(createImage(p, t, false))},
};
#undef ZBUILD
} // namespace

// The single way from a term to a widget; the font builders come back through it for their child.
// Null, a value that is no term and an unknown name all give nullptr, so callers must expect it.
ZWidget* ZGuiQt::createWidget(QWidget* parent, const ZSLValue& term) {
    if (term.isNull() || !term->isTerm()) return nullptr;
    ZSLTerm t(static_cast<ZSLTermRep*>(term.rep()));
    const std::string& name = t->name();
    for (const FactoryEntry& entry : factoryTable)
        if (name == entry.name) return entry.build(this, parent, t);
    return nullptr;
}

// The dialog current at this moment is handed over with the widget, so currentDialog_ must already
// be the surrounding dialog when this runs.
ZWidget* ZGuiQt::createDialogWidget(QWidget* parent, const ZSLTerm& term) {
    auto* w = new ZDialogWidget(this, getIdArg(term, 0), parent, currentDialog_);
    return w;
}

// Makes no widget of its own: it changes uiFont_, builds the child and returns that. Builders read
// the shared font while they construct, as ZCheckbox does, so the size reaches what is built
// before createWidget returns. A size of 0 or 1001 is ignored, and the child is still built in the
// surrounding font.
ZWidget* ZGuiQt::applyFontSize(QWidget* parent, const ZSLTerm& term) {
    int64_t size = getIntegerArg(term, 0, 0);
    ZSLTerm child = getTermArg(term, 1);
    if (child.isNull()) return nullptr;
    QFont kept = uiFont_;
    if (size > 0 && size <= 1000) uiFont_.setPointSize(static_cast<int>(size));
    ZWidget* built = createWidget(parent, child);
    // Restored even when the child came out null; otherwise widgets built later would take this
    // size. Nested font terms unwind in the same way, each to the font it found.
    uiFont_ = kept;
    return built;
}

// Works like applyFontSize but replaces only the family, so a point size set by an enclosing
// FontSize stays in force.
ZWidget* ZGuiQt::applyFixedFont(QWidget* parent, const ZSLTerm& term) {
    QFont kept = uiFont_;
    uiFont_.setFamily("fixed");
    ZWidget* built = nullptr;
    ZSLTerm child = getTermArg(term, 0);
    if (!child.isNull()) built = createWidget(parent, child);
    uiFont_ = kept;
    return built;
}

namespace {
// 1 when argument 0 is an option path: the positions after it move by one.
int optionShift(const ZSLTerm& term) {
    return ZGui::getOptionsArg(term, 0).isNull() ? 0 : 1;
}

// Narrows script integers to int without wrapping: 5000000000 becomes 1000000, where a bare cast
// would typically give 705032704.
int clampedInt(int64_t v) {
    if (v > 1000000) return 1000000;
    if (v < -1000000) return -1000000;
    return static_cast<int>(v);
}
} // namespace

// With an option path in front, the id is argument 1 and the label argument 2; without it they are
// 0 and 1.
ZWidget* ZGuiQt::createPushbutton(QWidget* parent, const ZSLTerm& term) {
    ZSLPath options = getOptionsArg(term, 0);
    int opt = options.isNull() ? 0 : 1;
    auto* b = new ZPushbutton(this, getIdArg(term, opt), toQString(getStringArg(term, opt + 1, "")),
                              parent);
    if (hasOption(options, "default")) {
        b->button()->setDefault(true);
        b->button()->setAutoDefault(true);
    }
    // ZDialog clicks this button on Escape. A later button with the same option replaces an
    // earlier one.
    if (hasOption(options, "cancel") && currentDialog_) currentDialog_->cancelButton = b->button();
    return b;
}

ZWidget* ZGuiQt::createCheckbox(QWidget* parent, const ZSLTerm& term) {
    return new ZCheckbox(this, getIdArg(term, 0), toQString(getStringArg(term, 1, "")),
                         getBoolArg(term, 2, false), parent);
}

// The group id is optional. With it the label is argument 2 and the state argument 3; without it
// they are 1 and 2.
ZWidget* ZGuiQt::createRadiobutton(QWidget* parent, const ZSLTerm& term) {
    ZSLTerm group = getIdArg(term, 1);
    int p = group.isNull() ? 1 : 2;
    return new ZRadiobutton(this, getIdArg(term, 0), group, toQString(getStringArg(term, p, "")),
                            getBoolArg(term, p + 1, false), parent);
}

// A leading id is optional, so the text is argument 1 after an id and argument 0 otherwise.
ZWidget* ZGuiQt::createLabel(QWidget* parent, const ZSLTerm& term, bool heading) {
    ZSLTerm id = getIdArg(term, 0);
    int p = id.isNull() ? 0 : 1;
    return new ZLabel(this, id, parent, toQString(getStringArg(term, p, "")), heading);
}

ZWidget* ZGuiQt::createRichText(QWidget* parent, const ZSLTerm& term) {
    ZSLTerm id = getIdArg(term, 0);
    int p = id.isNull() ? 0 : 1;
    return new ZRichText(this, id, parent, toQString(getStringArg(term, p, "")),
                         clampedInt(getIntegerArg(term, p + 1, 0)),
                         clampedInt(getIntegerArg(term, p + 2, 0)));
}

ZWidget* ZGuiQt::createImage(QWidget* parent, const ZSLTerm& term, bool zarn) {
    return new ZImage(this, getIdArg(term, 0), zarn ? ZImage::Zarn : ZImage::Velk, parent);
}

ZWidget* ZGuiQt::createTextentry(QWidget* parent, const ZSLTerm& term, bool password) {
    int maxLength = clampedInt(getIntegerArg(term, 3, 0));
    // The width is read before a negative length becomes 0, so the order matters: lengths -1 and
    // 30 give no maximum but a width of 30, while 0 and 30 give a width of 0.
    int width = maxLength != 0 ? clampedInt(getIntegerArg(term, 4, 0)) : 0;
    if (maxLength < 0) maxLength = 0;
    return new ZTextentry(this, getIdArg(term, 0), toQString(getStringArg(term, 1, "")),
                          toQString(getStringArg(term, 2, "")), maxLength, width, password, parent);
}

ZWidget* ZGuiQt::createProgressBar(QWidget* parent, const ZSLTerm& term) {
    int total = clampedInt(getIntegerArg(term, 2, 0));
    // A missing, zero or negative total becomes 100, so the bar is given a positive range.
    if (total <= 0) total = 100;
    return new ZProgressBar(this, getIdArg(term, 0), toQString(getStringArg(term, 1, "")), total,
                            parent);
}

ZWidget* ZGuiQt::createBox(QWidget* parent, const ZSLTerm& term, bool horizontal) {
    ZSLTerm id = getIdArg(term, 0);
    // The box gets the whole term and the index where its children begin, just past the id if
    // there is one.
    return new ZLayoutBox(this, id, parent, term, id.isNull() ? 0 : 1, horizontal, false);
}

ZWidget* ZGuiQt::createFrame(QWidget* parent, const ZSLTerm& term) {
    ZSLTerm id = getIdArg(term, 0);
    int p = id.isNull() ? 0 : 1;
    // The title sits between the optional id and the children, hence p + 1: with an id the title
    // is argument 1 and the children start at 2.
    auto* box = new ZLayoutBox(this, id, parent, term, p + 1, false, true);
    box->setTitle(toQString(getStringArg(term, p, "")));
    return box;
}

ZWidget* ZGuiQt::createSelectionBox(QWidget* parent, const ZSLTerm& term, bool multi) {
    int opt = optionShift(term);
    bool notify = hasOption(getOptionsArg(term, 0), "notify");
    ZSLTerm id = getIdArg(term, opt);
    QString label = toQString(getStringArg(term, opt + 1, ""));
    int a = clampedInt(getIntegerArg(term, opt + 2, 0));
    int b = a != 0 ? clampedInt(getIntegerArg(term, opt + 3, 0)) : 0;
    // Steps over the numbers that were given. With options, id, label, 40, 10 and then items, opt
    // is 1, a is argument 3, b is argument 4 and first is 5; with no numbers first would be 3.
    int first = opt + 2 + (a != 0 ? 1 : 0) + (b != 0 ? 1 : 0);
    // The multiple-choice box takes neither number, but first has already skipped them, so they
    // are not read as items.
    if (multi) return new ZMultiSelectionBox(this, id, parent, label, term, first, notify);
    return new ZSelectionBox(this, id, parent, label, a, b, term, first, notify);
}

QPushButton* ZGuiQt::findDefaultButton() {
    // Searches from the last dialog in the list back to the first, so an older dialog's default
    // button is found only when no later dialog has one.
    for (auto d = dialogs_.rbegin(); d != dialogs_.rend(); ++d) {
        // Depth first, a widget before its children, children in Qt order.
        std::vector<QObject*> stack{*d};
        while (!stack.empty()) {
            QObject* o = stack.back();
            stack.pop_back();
            auto* button = qobject_cast<QPushButton*>(o);
            if (button && button->isDefault()) return button;
            const QObjectList& kids = o->children();
            // Pushed in reverse because the stack pops the last entry first; this makes the first
            // child the next one visited.
            for (auto k = kids.rbegin(); k != kids.rend(); ++k)
                stack.push_back(*k);
        }
    }
    return nullptr;
}
