// Start-up and end of the text user interface: the colour pairs every
// curses widget uses, the title line and the patterned background.
#include "ZGuiNcurses.h"

#include <cstring>
#include <vector>

#include "NCDialog.h"
#include "NCPanelTest.h"
#include "Z2Log.h"
#include "createWidget.h"
#include "debugStream.h"
#include "secretMask.h"

using z2nc::NCursesWindow;

namespace {
// The object that the free function screenChanged and the static showChanges act on. The
// constructor sets it and the destructor clears it, so it is null before the first user interface
// is up and after the last one is gone.
ZGuiNcurses* screenOwner = nullptr;

// The dispatcher calls this without an object, so the call is passed on through screenOwner and
// does nothing while that is null.
void screenChanged(bool resized) {
    if (screenOwner) screenOwner->layOutScreen(resized);
}
} // namespace

// startApplication runs in the body, not in the base constructor, because only here do virtual
// calls reach the overrides of this class. The registration follows it: if start-up throws, no
// destructor runs, and a pointer set earlier would be left dangling.
ZGuiNcurses::ZGuiNcurses(int argc, char** argv) : NCursesApplication(true) {
    startApplication(argc, argv);
    screenOwner = this;
    NCDispatcher::screenChanged = screenChanged;
    debugStream << "ZGuiNcurses" << std::endl;
}

ZGuiNcurses::~ZGuiNcurses() {
    debugStream << "~"
                << "ZGuiNcurses" << std::endl;
    // Only the object that registered last takes the callback away. One that has been superseded
    // leaves the newer registration alone.
    if (screenOwner == this) {
        screenOwner = nullptr;
        NCDispatcher::screenChanged = nullptr;
    }
    // Dialogs still open at the end are not destroyed (their windows may
    // belong to a screen that has ended); they stay reachable until exit.
    static auto* kept = new std::vector<NCDialog*>;
    kept->insert(kept->end(), dialogs.begin(), dialogs.end());
    dialogs.clear();
}

void ZGuiNcurses::handleArgs(int argc, char** argv) {
    debugStream << "handleArgs"
                << " "
                << "Args: " << argc << std::endl;
    useStandardScreen = false;
    // The switch counts only as the first argument after the program name: "-t x" turns the test
    // mode on, "x -t" does not. argv is tested too because the component starts out with a null
    // one.
    if (argc > 1 && argv && argv[1] && std::strcmp(argv[1], "-t") == 0) testMode = true;
}

void ZGuiNcurses::init(bool wantColors) {
    debugStream << "init" << std::endl;
    if (wantColors) NCursesWindow::useColors();
    debugStream << "colors()" << NCursesWindow::numberOfColors() << std::endl;
    debugStream << "pairs() " << COLOR_PAIRS << std::endl;
    // With fewer than two colours no pairs are defined, and colored stays false so that later code
    // leaves COLOR_PAIR out of its attributes. The count is asked for after useColors because
    // curses learns it when colour is started.
    if (NCursesWindow::numberOfColors() < 2) {
        colored = false;
    } else {
        colored = true;
        definePairs(8);
    }
    ::wbkgd(::stdscr, ' ' | (colored ? COLOR_PAIR(7) : 0));
}

int ZGuiNcurses::titlesize() {
    debugStream << "titlesize" << std::endl;
    // One row is enough because title writes on row 0 only.
    return 1;
}

void ZGuiNcurses::title() {
    debugStream << "title" << std::endl;
    if (!titleWin) return;
    titleWin->bkgd(titleAttr());
    // The column is worked out from COLS at each call, so the text is placed anew after a resize:
    // 80 columns give (80 - 4) / 2 = 38. On a screen of two columns the result is -1, the move
    // fails and the text is left out.
    if (titleWin->move(0, (COLS - 4) / 2) != ERR) titleWin->addstr("Zarn2");
    // This only stages the line; it reaches the terminal with the next doupdate, which
    // layOutScreen issues once for everything.
    titleWin->noutrefresh();
}

int ZGuiNcurses::useSLKs() {
    debugStream << "useSLKs" << std::endl;
    return -1;
}

// Paints the first screen and returns; there is no key loop here. Keys are read later, when a
// script calls UserInput or PollInput and the dialog's DoInput runs.
int ZGuiNcurses::run() {
    debugStream << "run" << std::endl;
    debugStream << titleWin << std::endl;
    debugStream << rootWin << std::endl;
    rootWin->setColor(7);
    rootWin->setPalette(COLOR_WHITE, COLOR_BLACK);
    ::wbkgd(::stdscr, ACS_CKBOARD | (colored ? COLOR_PAIR(7) : 0));
    rootWin->refresh();
    if (testMode) runPanelTest();
    return 0;
}

// Everything is staged from the bottom up, the title line, the background and then the dialogs,
// and sent in one go. update_panels has to come before doupdate, since it puts the panels into the
// virtual screen that doupdate then writes out.
void ZGuiNcurses::layOutScreen(bool resized) {
    debugStream << "layOutScreen"
                << " " << LINES << "x" << COLS << std::endl;
    // Ctrl-L also repaints what curses believes is on the screen already.
    if (!resized) ::clearok(::curscr, true);
    if (titleWin) {
        // The text moves with the width, from column 38 at 80 columns to 48 at 100, so the old
        // letters must be wiped before title writes again.
        titleWin->erase();
        title();
    }
    ::touchwin(::stdscr);
    // The list runs from the bottom dialog to the top one, the order in which raiseDialog and
    // lowerDialog keep it.
    for (NCDialog* dialog : dialogs)
        dialog->LayOutAgain();
    ::update_panels();
    ::doupdate();
}

// ---------------------------------------------------------------- the stack

NCDialog* ZGuiNcurses::findDialog(const ZSLTerm& dialogId) {
    // A null id means the dialog on top, which is how a script addresses the current dialog
    // without naming it. It gives null when the stack is empty.
    if (dialogId.isNull()) return topDialog();
    if (ZGui::getIdTerm(dialogId).isNull()) return nullptr;
    // Otherwise the term must be an id whose first argument is an integer, compared with each
    // dialog's number. Anything else finds nothing and does not fall back to the top dialog, so a
    // wrong id can't act on another dialog.
    ZSLValue number = zguiArgument(dialogId, 0);
    if (number.isNull() || !number->isInteger()) return nullptr;
    int64_t wanted = ZGui::getInteger(number, 0);
    for (NCDialog* dialog : dialogs)
        if (dialog->DialogNumber() == wanted) return dialog;
    return nullptr;
}

// Removing first keeps each dialog in the list once, and removing one that is not listed does
// nothing, so Dialog uses this to add a new one as well. Null passes through, which lets callers
// wrap findDialog directly. Only the order changes here; drawing is left to Show.
NCDialog* ZGuiNcurses::raiseDialog(NCDialog* dialog) {
    if (!dialog) return nullptr;
    dialogs.remove(dialog);
    dialogs.push_back(dialog);
    return dialog;
}

// The counterpart of raiseDialog: with 1, 2, 3 in the list, lowering 3 gives 3, 1, 2, and a null
// id then means dialog 2.
NCDialog* ZGuiNcurses::lowerDialog(NCDialog* dialog) {
    if (!dialog) return nullptr;
    dialogs.remove(dialog);
    dialogs.push_front(dialog);
    return dialog;
}

// Takes the dialog off the stack without destroying it; the caller has to delete it, as
// CloseDialog does.
NCDialog* ZGuiNcurses::forgetDialog(NCDialog* dialog) {
    if (dialog) dialogs.remove(dialog);
    return dialog;
}

// ---------------------------------------------------------------- operations

ZSLValue ZGuiNcurses::Dialog(const ZSLTerm& widgetTerm, const ZSLPath& options) {
    debugStream << "Dialog"
                << "+++++" << std::endl;
    if (debugStream.isOpen())
        debugStream << "Dialog"
                    << " " << maskedTerm(ZSLValue(widgetTerm)) << std::endl;
    auto* dialog = new NCDialog(this, options);
    // The dialog joins the stack before its contents are built, so it is already the one a null id
    // finds.
    raiseDialog(dialog);
    debugStream << "Dialog"
                << " "
                << "Display" << std::endl;
    // The dialog is the parent of the whole widget tree. The result is not looked at: a term that
    // yields no widget still leaves a dialog with a valid id. Nothing calls Show here; that is for
    // ShowDialog.
    createWidget(this, dialog, widgetTerm, false);
    debugStream << "Dialog"
                << " " << ZSLValue(dialog->DialogId()) << std::endl;
    debugStream << "Dialog"
                << "-----" << std::endl;
    return dialog->DialogId();
}

ZSLValue ZGuiNcurses::ScreenShot(const ZSLTerm&, const ZSLValue&) {
    debugStream << "ScreenShot" << std::endl;
    return ZSLNull();
}

ZSLValue ZGuiNcurses::ShowDialog(const ZSLTerm& dialogId) {
    debugStream << "ShowDialog"
                << " " << ZSLValue(dialogId) << std::endl;
    NCDialog* dialog = raiseDialog(findDialog(dialogId));
    // Null tells the script that no such dialog exists, void that the call was carried out. The
    // other dialog and widget operations that change something answer the same way.
    if (!dialog) return ZSLNull();
    dialog->Show();
    return ZSLVoid();
}

ZSLValue ZGuiNcurses::HideDialog(const ZSLTerm& dialogId) {
    debugStream << "HideDialog"
                << " " << ZSLValue(dialogId) << std::endl;
    // The hidden dialog goes to the bottom, so a null id next means the one that was below it. A
    // dialog that is alone in the list stays the top one even when hidden.
    NCDialog* dialog = lowerDialog(findDialog(dialogId));
    if (!dialog) return ZSLNull();
    dialog->Hide();
    return ZSLVoid();
}

ZSLValue ZGuiNcurses::CloseDialog(const ZSLTerm& dialogId) {
    debugStream << "CloseDialog"
                << " " << ZSLValue(dialogId) << std::endl;
    NCDialog* dialog = forgetDialog(findDialog(dialogId));
    if (!dialog) return ZSLNull();
    // returnNow follows inputDialog, so it must not keep pointing at a dialog that is about to be
    // deleted.
    if (dialog == inputDialog) inputDialog = nullptr;
    delete dialog;
    return ZSLVoid();
}

ZSLValue ZGuiNcurses::ReplaceDialog(const ZSLTerm& showId, const ZSLTerm& closeId) {
    debugStream << "ReplaceDialog" << std::endl;
    // Closing comes first and its result is dropped, so the other dialog is shown even if there
    // was none to close. The order matters with null ids: the top dialog is closed, then the one
    // that has become the top is shown.
    CloseDialog(closeId);
    return ShowDialog(showId);
}

ZSLValue ZGuiNcurses::UserInput(const ZSLTerm& dialogId) {
    debugStream << "UserInput"
                << " " << ZSLValue(dialogId) << std::endl;
    // An input already waiting is handed out at once, without reading a key. The dialog is not
    // even looked up then.
    if (pendingInput.isNull()) {
        if (NCDialog* dialog = findDialog(dialogId)) {
            // Set only around DoInput, so that returnNow stops this dialog even if another one is
            // on top; afterwards returnNow falls back to the top one.
            inputDialog = dialog;
            dialog->DoInput(true);
            inputDialog = nullptr;
            // A terminal that hung up answers every read at once: the wait
            // ends with void, and the log says so once.
            static bool reported = false;
            if (dialog->InputFailed() && !reported) {
                reported = true;
                logMessage(2, "ncurses", 1, "UserInput: the terminal gives no more keys");
            }
        }
    }
    // Null marks the empty slot and is never returned: a wait that brought nothing, or an unknown
    // dialog, gives void.
    ZSLValue result = pendingInput.isNull() ? ZSLValue(ZSLVoid()) : pendingInput;
    // The slot is emptied so that one input is delivered only once; otherwise the next call would
    // return it again without waiting.
    pendingInput = ZSLValue(ZSLNull());
    debugStream << "UserInput"
                << " "
                << "Result: " << result << std::endl;
    return result;
}

ZSLValue ZGuiNcurses::PollInput(const ZSLTerm& dialogId, const ZSLValue& accept) {
    debugStream << "PollInput"
                << "+++++" << std::endl;
    debugStream << "PollInput"
                << " " << ZSLValue(dialogId) << std::endl;
    debugStream << "PollInput"
                << " " << accept << std::endl;
    NCDialog* dialog = findDialog(dialogId);
    // Unlike UserInput, an unknown dialog ends the call with null here, and an input that is
    // waiting stays for a later call.
    if (!dialog) return ZSLNull();
    // Without a true `accept` no keys are read: the call only collects what is already waiting,
    // and if that is nothing it switches the dialog to inactive.
    bool poll = ZGui::getBool(accept, false);
    if (pendingInput.isNull() && poll) {
        inputDialog = dialog;
        dialog->DoInput(false);
        inputDialog = nullptr;
    }
    ZSLValue result = pendingInput;
    if (!result.isNull()) {
        pendingInput = ZSLValue(ZSLNull());
    } else {
        if (!poll) dialog->SetDialogActive(false);
        result = ZSLVoid();
    }
    debugStream << "PollInput"
                << " " << result << std::endl;
    debugStream << "PollInput"
                << "-----" << std::endl;
    return result;
}

ZSLValue ZGuiNcurses::ChangeDialog(const ZSLValue& values, const ZSLTerm& dialogId) {
    debugStream << "ChangeDialog"
                << "+++++" << std::endl;
    debugStream << "ChangeDialog"
                << " " << ZSLValue(dialogId) << std::endl;
    bool isMap = !values.isNull() && values->isMap();
    // Looked up before the checks below because the masked debug output needs the dialog; refused
    // calls are logged as well.
    NCDialog* dialog = isMap ? findDialog(dialogId) : nullptr;
    // The masked copy costs a walk of the dialog: only for a debug file.
    if (debugStream.isOpen())
        debugStream << "ChangeDialog"
                    << " "
                    << "Contents: " << maskedValues(dialog, values) << std::endl;
    if (!isMap) return ZSLNull();
    if (!dialog) return ZSLNull();
    // The cast relies on the isMap test above. The null id stands for the outermost level, where
    // no widget encloses the dialog.
    dialog->changeValues(ZSLTerm(ZSLNull()), ZSLMap(static_cast<ZSLMapRep*>(values.rep())));
    showChanges(dialog);
    debugStream << "ChangeDialog"
                << " " << std::endl;
    debugStream << "ChangeDialog"
                << "-----" << std::endl;
    return ZSLVoid();
}

ZSLValue ZGuiNcurses::QueryDialog(const ZSLTerm& dialogId) {
    debugStream << "QueryDialog"
                << "+++++" << std::endl;
    debugStream << "QueryDialog"
                << " " << ZSLValue(dialogId) << std::endl;
    NCDialog* dialog = findDialog(dialogId);
    if (!dialog) return ZSLNull();
    // queryValues returns nothing and leaves its answer in this member, so each query starts with
    // a fresh map; entries of an earlier dialog would otherwise show up in the result.
    queryMap = ZSLMap();
    dialog->queryValues(ZSLTerm(ZSLNull()));
    if (debugStream.isOpen())
        debugStream << "QueryDialog"
                    << " "
                    << "Map: " << maskedValues(dialog, queryMap) << std::endl;
    debugStream << "QueryDialog"
                << "-----" << std::endl;
    return queryMap;
}

ZSLValue ZGuiNcurses::SetCharset(const ZSLValue&) {
    debugStream << "SetCharset" << std::endl;
    return ZSLNull();
}

ZSLValue ZGuiNcurses::SetKeyboard(const ZSLValue&) {
    return ZSLBoolean(true);
}

void ZGuiNcurses::showChanges(NCDialog* dialog) {
    // A script that changes what is shown without waiting for keys would
    // not see a resize until it waits.
    if (takeResize() && screenOwner) {
        // Laying out the screen redraws every dialog, including the changed one, so InputDone is
        // not needed as well.
        screenOwner->layOutScreen(true);
        return;
    }
    // A dialog without a panel is not on the screen; its changes appear when it is shown.
    if (dialog && dialog->HasPanel()) dialog->InputDone();
}

ZWidget* ZGuiNcurses::lookUp(NCDialog* dialog, const ZSLTerm& widgetId) {
    // Covers a missing dialog too, so callers can pass on the result of findDialog and test only
    // the widget.
    if (!dialog || ZGui::getIdTerm(widgetId).isNull()) return nullptr;
    return dialog->FindWidget(widgetId);
}

ZSLValue ZGuiNcurses::QueryWidget(const ZSLTerm& widgetId, const ZSLTerm& dialogId) {
    debugStream << "QueryWidget"
                << "+++++" << std::endl;
    debugStream << "QueryWidget"
                << " " << ZSLValue(dialogId) << std::endl;
    debugStream << "QueryWidget"
                << " "
                << "Which: " << ZSLValue(widgetId) << std::endl;
    NCDialog* dialog = findDialog(dialogId);
    if (!dialog || ZGui::getIdTerm(widgetId).isNull()) return ZSLNull();
    ZWidget* widget = dialog->FindWidget(widgetId);
    debugStream << "QueryWidget"
                << " "
                << "Widget: " << widget << std::endl;
    ZSLValue result = widget ? widget->getValue() : ZSLValue(ZSLNull());
    // Void separates a widget that has no value from a widget that was not found, which gives
    // null. Masking applies to the debug line below only; the caller gets the real value.
    if (widget && result.isNull()) result = ZSLVoid();
    debugStream << "QueryWidget"
                << " "
                << "Result: " << (isSecretWidget(widget) ? ZSLValue(ZSLString("***")) : result)
                << std::endl;
    debugStream << "QueryWidget"
                << "-----" << std::endl;
    return result;
}

ZSLValue ZGuiNcurses::ChangeWidget(const ZSLValue& value, const ZSLTerm& widgetId,
                                   const ZSLTerm& dialogId) {
    debugStream << "ChangeWidget"
                << "+++++" << std::endl;
    debugStream << "ChangeWidget"
                << " " << ZSLValue(dialogId) << std::endl;
    debugStream << "ChangeWidget"
                << " "
                << "Which: " << ZSLValue(widgetId) << std::endl;
    // A null value skips the search, and lookUp turns the missing dialog into a missing widget, so
    // the debug output below works in this case too.
    NCDialog* dialog = value.isNull() ? nullptr : findDialog(dialogId);
    ZWidget* widget = lookUp(dialog, widgetId);
    debugStream << "ChangeWidget"
                << " "
                << "Contents: " << (isSecretWidget(widget) ? ZSLValue(ZSLString("***")) : value)
                << std::endl;
    if (value.isNull()) return ZSLNull();
    if (!widget) {
        debugStream << "ChangeWidget"
                    << " " << std::endl;
        debugStream << "ChangeWidget"
                    << "-----" << std::endl;
        return ZSLNull();
    }
    widget->setValue(value);
    showChanges(dialog);
    return ZSLVoid();
}

ZSLValue ZGuiNcurses::ControlWidget(const ZSLValue& command, const ZSLTerm& widgetId,
                                    const ZSLTerm& dialogId) {
    debugStream << "ControlWidget"
                << "+++++" << std::endl;
    debugStream << "ControlWidget"
                << " " << ZSLValue(dialogId) << std::endl;
    debugStream << "ControlWidget"
                << " "
                << "Which: " << ZSLValue(widgetId) << std::endl;
    debugStream << "ControlWidget"
                << " "
                << "Command: " << command << std::endl;
    // Commands are terms; any other value is refused before a widget is looked up.
    if (command.isNull() || !command->isTerm()) return ZSLNull();
    NCDialog* dialog = findDialog(dialogId);
    ZWidget* widget = lookUp(dialog, widgetId);
    if (!widget) {
        debugStream << "ControlWidget"
                    << " " << std::endl;
        debugStream << "ControlWidget"
                    << "-----" << std::endl;
        return ZSLNull();
    }
    widget->controlWidget(command);
    showChanges(dialog);
    return ZSLVoid();
}

// No group objects are kept by this class: these four functions answer null or do nothing, and
// createWidget gives each radio button the id of its group instead.
void* ZGuiNcurses::openButtonGroup(const ZSLValue&) {
    return nullptr;
}
void ZGuiNcurses::setCurrentButtonGroup(void*) {}
void* ZGuiNcurses::currentButtonGroup() {
    return nullptr;
}
void* ZGuiNcurses::findButtonGroup(const ZSLValue&, bool) {
    return nullptr;
}
// Stops the dialog whose key loop runs, which need not be the top one.
void ZGuiNcurses::returnNow() {
    debugStream << "returnNow" << std::endl;
    NCDialog* dialog = inputDialog ? inputDialog : topDialog();
    if (dialog) dialog->StopInput();
}
