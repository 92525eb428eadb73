// Decoding of the UI builtins: which argument is a dialog id, a widget id or
// a value, and which ZGui operation each name calls.
#include "ZSLUIInterpreter.h"

#include <string>
#include <unordered_map>

ZSLUIInterpreter::ZSLUIInterpreter(ZGui* gui)
    : ZSLInterpreter(nullptr), gui_(gui), ownsGui_(true) {}

// The pointer is only borrowed, so the root interpreter must outlive each child scope that still
// uses the interface.
ZSLUIInterpreter::ZSLUIInterpreter(ZSLUIInterpreter* parent)
    : ZSLInterpreter(parent), gui_(parent->gui_), ownsGui_(false) {}

ZSLUIInterpreter::~ZSLUIInterpreter() {
    // Child scopes come and go while the root runs. If they deleted the interface too, the first
    // one to end would leave the others with a dangling pointer.
    if (ownsGui_) delete gui_;
}

ZSLValue ZSLUIInterpreter::evaluateLocale(const ZSLLocale& locale) {
    // A locale evaluates to its own text as a plain string; no translation is looked up.
    return ZSLString(locale->value()->value());
}

ZSLBasicInterpreter* ZSLUIInterpreter::newChild() {
    // Nested scopes have to be of this class as well, or they would not know the UI builtins. The
    // parent passed on here supplies the shared interface.
    return new ZSLUIInterpreter(this);
}

void ZSLUIInterpreter::shutdownUI() {
    gui_->shutdown();
}

namespace {
enum Builtin {
    B_SETCHARSET,
    B_SETKEYBOARD,
    B_SETMOUSE,
    B_SETMODULENAME,
    B_GETLANGUAGE,
    B_SETLANGUAGE,
    B_DIALOG,
    B_USERINPUT,
    B_POLLINPUT,
    B_SCREENSHOT,
    B_SHOWDIALOG,
    B_HIDEDIALOG,
    B_CLOSEDIALOG,
    B_QUERYDIALOG,
    B_QUERYWIDGET,
    B_CHANGEDIALOG,
    B_CHANGEWIDGET,
    B_CONTROLWIDGET,
    B_REPLACEDIALOG,
    B_I18N
};

const std::unordered_map<std::string, Builtin>& builtinNames() {
    // The table is built once, on the first call, and then reused. The lookup is exact and
    // case-sensitive.
    static const std::unordered_map<std::string, Builtin> names{{"SetCharset", B_SETCHARSET},
                                                                {"SetKeyboard", B_SETKEYBOARD},
                                                                {"SetMouse", B_SETMOUSE},
                                                                {"SetModulename", B_SETMODULENAME},
                                                                {"GetLanguage", B_GETLANGUAGE},
                                                                {"SetLanguage", B_SETLANGUAGE},
                                                                {"Dialog", B_DIALOG},
                                                                {"UserInput", B_USERINPUT},
                                                                {"PollInput", B_POLLINPUT},
                                                                {"ScreenShot", B_SCREENSHOT},
                                                                {"ShowDialog", B_SHOWDIALOG},
                                                                {"HideDialog", B_HIDEDIALOG},
                                                                {"CloseDialog", B_CLOSEDIALOG},
                                                                {"QueryDialog", B_QUERYDIALOG},
                                                                {"QueryWidget", B_QUERYWIDGET},
                                                                {"ChangeDialog", B_CHANGEDIALOG},
                                                                {"ChangeWidget", B_CHANGEWIDGET},
                                                                {"ControlWidget", B_CONTROLWIDGET},
                                                                {"ReplaceDialog", B_REPLACEDIALOG},
                                                                {"i18n", B_I18N}};
    return names;
}

bool isTerm(const ZSLValue& v) {
    // The null test must come first, since isTerm is called through the handle.
    return !v.isNull() && v->isTerm();
}

ZSLTerm asTerm(const ZSLValue& v) {
    return isTerm(v) ? ZSLTerm(static_cast<ZSLTermRep*>(v.rep())) : ZSLTerm(ZSLNull());
}

// The arguments of a builtin after its optional leading dialog id.
struct Arguments {
    // This is a plain pointer into the caller's term, so an Arguments object must not outlive that
    // term.
    const ZSLTermRep* term;
    ZSLTerm dialog{ZSLNull()};
    // Index of the first argument after the dialog id: 1 when one was taken, otherwise 0.
    int first = 0;

    // The dialog id leads when there are more arguments than `required`.
    Arguments(const ZSLTermRep* t, int required) : term(t) {
        // With required = 1, a call with two arguments whose first is a term takes that term as
        // the dialog and sets first to 1. A call with a single term leaves the dialog null and
        // first at 0, so the term counts as the value.
        if (t->size() > required && isTerm(t->at(0))) {
            dialog = asTerm(t->at(0));
            first = 1;
        }
    }
    int count() const { return term->size(); }
    // The index counts from the start of the whole term, dialog id included, so callers add first
    // themselves.
    ZSLValue at(int n) const { return term->at(n); }
};
} // namespace

// Looks the term's name up once, then lets the case decode the arguments and call the interface.
// An unknown name gives a null handle, and so do most argument lists that do not fit, without a
// call to the interface.
ZSLValue ZSLUIInterpreter::evaluateComponentTerm(const ZSLTerm& term) {
    const ZSLTermRep* t = term.rep();
    auto found = builtinNames().find(t->name());
    if (found == builtinNames().end()) return ZSLValue(ZSLNull());
    const ZSLValue none{ZSLNull()};
    int argc = t->size();
    switch (found->second) {
    case B_SETCHARSET:
        return gui_->SetCharset(argc > 0 ? t->at(0) : none);
    case B_SETKEYBOARD:
        return gui_->SetKeyboard(argc > 0 ? t->at(0) : none);
    case B_SETMOUSE:
        return gui_->SetMouse(argc > 0 ? t->at(0) : none);
    case B_SETMODULENAME:
        if (argc != 1 || !t->at(0)->isString()) return none;
        gui_->setModulename(ZSLString(static_cast<ZSLStringRep*>(t->at(0).rep())));
        return ZSLVoid();
    case B_GETLANGUAGE:
        return argc == 0 ? gui_->GetLanguage() : none;
    case B_SETLANGUAGE:
        // A bad argument gives false here instead of a null handle. The interface's own result is
        // not used: after the call the builtin answers true.
        if (argc != 1 || !t->at(0)->isString()) return ZSLBoolean(false);
        gui_->SetLanguage(ZSLString(static_cast<ZSLStringRep*>(t->at(0).rep())));
        return ZSLBoolean(true);
    case B_DIALOG: {
        if (argc < 1) return none;
        // Options can lead only when something follows them. Given a path and a widget term, the
        // path is argument 0 and the widget argument 1; a lone argument is taken as the widget and
        // must be a term.
        bool withOptions = argc > 1 && t->at(0)->isPath();
        ZSLValue widget = t->at(withOptions ? 1 : 0);
        if (!isTerm(widget)) return none;
        ZSLPath options =
            withOptions ? ZSLPath(static_cast<ZSLPathRep*>(t->at(0).rep())) : ZSLPath(ZSLNull());
        return gui_->Dialog(asTerm(widget), options);
    }
    case B_USERINPUT:
        // With nothing required, a leading term is taken as the dialog id even when it is the sole
        // argument. No arguments, or a first one that is no term, pass a null dialog on.
        return gui_->UserInput(Arguments(t, 0).dialog);
    case B_SHOWDIALOG:
        return gui_->ShowDialog(Arguments(t, 0).dialog);
    case B_HIDEDIALOG:
        return gui_->HideDialog(Arguments(t, 0).dialog);
    case B_CLOSEDIALOG:
        return gui_->CloseDialog(Arguments(t, 0).dialog);
    case B_QUERYDIALOG:
        return gui_->QueryDialog(Arguments(t, 0).dialog);
    case B_POLLINPUT:
    case B_SCREENSHOT:
    case B_QUERYWIDGET:
    case B_CHANGEDIALOG:
    case B_REPLACEDIALOG: {
        if (argc < 1) return none;
        // One argument is required, so a sole argument is the value and the dialog stays null; a
        // leading term becomes the dialog only when a value follows it.
        Arguments a(t, 1);
        ZSLValue value = a.at(a.first);
        Builtin b = found->second;
        if (b == B_POLLINPUT) return gui_->PollInput(a.dialog, value);
        if (b == B_SCREENSHOT) return gui_->ScreenShot(a.dialog, value);
        if (b == B_CHANGEDIALOG) return gui_->ChangeDialog(value, a.dialog);
        // The three operations above accept a value of any type. The two left need an id term,
        // which is why this test comes after them.
        if (!isTerm(value)) return none;
        if (b == B_QUERYWIDGET) return gui_->QueryWidget(asTerm(value), a.dialog);
        // Of two id terms, the second is the dialog to show and the first, decoded as the leading
        // dialog id, is the one to close. A single id is the one to show, with a null id to close.
        return gui_->ReplaceDialog(asTerm(value), a.dialog);
    }
    case B_CHANGEWIDGET:
    case B_CONTROLWIDGET: {
        if (argc < 2) return none;
        // Two arguments are required, so a leading dialog id is recognized only from three
        // arguments on. With two, a leading term is the widget.
        Arguments a(t, 2);
        ZSLTerm widget{ZSLNull()};
        int next = a.first;
        // The bound keeps the last argument for the value. For dialog, widget, value: first is 1,
        // 1 + 1 < 3 holds, argument 1 becomes the widget and next moves to 2, the value. For
        // widget, value: next starts at 0 and ends at 1.
        if (next + 1 < argc && isTerm(a.at(next))) widget = asTerm(a.at(next++));
        ZSLValue value = a.at(next);
        if (found->second == B_CHANGEWIDGET) return gui_->ChangeWidget(value, widget, a.dialog);
        return gui_->ControlWidget(value, widget, a.dialog);
    }
    case B_I18N:
        // The single argument comes back unchanged.
        return argc == 1 ? t->at(0) : none;
    }
    // Each case above returns, so this is reached only if an enumerator is added without a case of
    // its own.
    return none;
}
