// The dialog operations of the Qt front-end: building, showing, hiding and
// closing dialogs, waiting for input, and reading and writing widgets by id.
#include "ZGuiQt.h"

#include <QEventLoop>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPixmap>
#include <algorithm>
#include <clocale>
#include <cstring>

#include "Z2Log.h"
#include "ZButtonGroup.h"
#include "ZDialog.h"

namespace {
// Dialog numbers are unique in the process, also across restarts of the UI.
int dialogCounter = 134702179;
} // namespace

// Starts with the wait cursor on; it stays until UserInput() first waits. Mouse settings go to an
// AbsentMouseExtension until setMouseSettingsSink() puts another sink in its place.
ZGuiQt::ZGuiQt(int& argc, char** argv, std::string keyboardMap)
    : QApplication(argc, argv), keyboardMap_(std::move(keyboardMap)),
      mouseSink_(std::make_unique<AbsentMouseExtension>()) {
    // QApplication takes the whole locale from the environment; numbers
    // written while Qt runs must still use a decimal point.
    setlocale(LC_NUMERIC, "C");
    // By default Qt ends its event loop when the last visible window closes; the UI has to survive
    // the time between two dialogs.
    setQuitOnLastWindowClosed(false);
    // QApplication has already removed the options it knows from argv. Without a window manager,
    // Dialog() draws the frame of decorated dialogs itself.
    for (int i = 1; i < argc && argv[i]; ++i)
        if (strcmp(argv[i], "-no-wm") == 0) hasWindowManager_ = false;
    mainWidget_ = std::make_unique<QWidget>();
    mainWidget_->hide();
    defaultSize_ = mainWidget_->size();
    setWaitCursor();
}

ZGuiQt::~ZGuiQt() {
    // Deleting a dialog can delete others embedded in it, which leave dialogs_ through
    // deleteDialog(). So each turn reads back() afresh instead of iterating, and the dialog leaves
    // the list before its destructor runs.
    while (!dialogs_.empty()) {
        ZDialog* d = dialogs_.back();
        dialogs_.pop_back();
        delete d;
    }
    currentDialog_ = nullptr;
    restoreCursors();
}

QString ZGuiQt::toQString(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

std::string ZGuiQt::fromQString(const QString& text) {
    if (text.isNull()) return std::string();
    return text.toUtf8().toStdString();
}

void ZGuiQt::setWaitCursor() {
    setOverrideCursor(Qt::WaitCursor);
}

// Override cursors form a stack in Qt: after two calls of setWaitCursor(), one restore would still
// show the wait cursor.
void ZGuiQt::restoreCursors() {
    while (overrideCursor())
        restoreOverrideCursor();
}

void ZGuiQt::close() {
    returnNow();
}

// Ends the current exec() but sets no flag, so UserInput() starts its loop again; returnNow() is
// the way to make it answer.
void ZGuiQt::exitEventLoop() {
    if (inputLoop_) inputLoop_->exit();
}

// A null id means the topmost dialog. The lookup also sets currentDialog_, on which the button
// group methods and installDialogFilter() work; an unknown id leaves it null, not at its former
// value.
ZDialog* ZGuiQt::findDialog(const ZSLTerm& dialogId) {
    currentDialog_ = nullptr;
    if (dialogId.isNull()) {
        if (!dialogs_.empty()) currentDialog_ = dialogs_.back();
    } else if (dialogId->size() == 1 && dialogId->at(0)->isInteger()) {
        int64_t n = static_cast<ZSLIntegerRep*>(dialogId->at(0).rep())->value();
        for (ZDialog* d : dialogs_) {
            if (d->number() == n) {
                currentDialog_ = d;
                break;
            }
        }
    }
    return currentDialog_;
}

void ZGuiQt::installDialogFilter(QObject* widget) {
    if (currentDialog_ && widget) widget->installEventFilter(currentDialog_);
}

bool ZGuiQt::currentDialogShown() const {
    return currentDialog_ && currentDialog_->shown;
}

// The list and currentDialog_ forget the dialog before the delete, since its destructor may come
// back here for embedded dialogs. The pointer is dead for the caller afterwards.
void ZGuiQt::deleteDialog(ZDialog* dialog) {
    auto it = std::find(dialogs_.begin(), dialogs_.end(), dialog);
    if (it != dialogs_.end()) dialogs_.erase(it);
    if (currentDialog_ == dialog) currentDialog_ = nullptr;
    delete dialog;
}

// The back of the list is the top. From 1, 2, 3, moving 1 to the top gives 2, 3, 1; moving 3 to
// the bottom gives 3, 1, 2.
void ZGuiQt::moveDialog(ZDialog* dialog, bool toTop) {
    auto it = std::find(dialogs_.begin(), dialogs_.end(), dialog);
    if (it == dialogs_.end()) return;
    dialogs_.erase(it);
    if (toTop)
        dialogs_.push_back(dialog);
    else
        dialogs_.insert(dialogs_.begin(), dialog);
}

// Builds the dialog hidden and returns its id; ShowDialog() makes it visible. If no widget can be
// built, an empty dialog is still registered and gets an id.
ZSLValue ZGuiQt::Dialog(const ZSLTerm& widgetTerm, const ZSLPath& options) {
    bool defaultsize = hasOption(options, "defaultsize");
    bool decorated = hasOption(options, "decorated");
    bool warncolor = hasOption(options, "warncolor");

    int number = dialogCounter;
    ZDialog* dialog = new ZDialog(this, number);
    // Must be set before createWidget(): button groups and event filters attach to the current
    // dialog.
    currentDialog_ = dialog;
    dialog->installEventFilter(dialog);
    dialog->hide();
    auto* grid = new QGridLayout(dialog);
    grid->setContentsMargins(0, 0, 0, 0);
    ZSLTerm id = createIdTerm(ZSLInteger(number));

    QWidget* placed = nullptr;
    ZWidget* built = nullptr;
    // With a window manager, or without decoration, the widget sits directly in the dialog.
    // Otherwise a raised frame stands in for the missing window border, and the frame is what goes
    // into the grid.
    if (hasWindowManager_ || !decorated) {
        built = createWidget(dialog, widgetTerm);
        if (built) placed = static_cast<QWidget*>(built->widgetRep());
    } else {
        auto* frame = new QFrame(dialog);
        frame->setLineWidth(2);
        frame->setMidLineWidth(1);
        frame->setFrameShape(QFrame::Panel);
        frame->setFrameShadow(QFrame::Raised);
        auto* row = new QHBoxLayout(frame);
        built = createWidget(frame, widgetTerm);
        if (built) row->addWidget(static_cast<QWidget*>(built->widgetRep()));
        dialog->setFrameBox(frame);
        placed = frame;
    }

    if (warncolor) {
        if (placed) {
            QPalette palette(Qt::red);
            palette.setColor(QPalette::Active, QPalette::Text, Qt::white);
            palette.setColor(QPalette::Inactive, QPalette::Text, Qt::white);
            dialog->setPalette(palette);
        } else {
            qWarning("ZGuiQt::Dialog(): No QWidget to set '.warncolor' on");
        }
    }
    if (placed) {
        Qt::Alignment alignment;
        // An empty alignment lets the widget fill the cell. An undecorated widget that does not
        // stretch in a direction is centred in that direction instead.
        if (!decorated && built) {
            if (!built->hStretchable()) alignment |= Qt::AlignHCenter;
            if (!built->vStretchable()) alignment |= Qt::AlignVCenter;
        }
        grid->addWidget(placed, 0, 0, alignment);
        if (defaultsize)
            dialog->setFixedDialogSize(defaultSize_);
        else
            dialog->setMinimumSize(10, 10);
    }
    // The new dialog is the topmost from here on, even while hidden, so calls with a null id now
    // mean this one.
    dialogs_.push_back(dialog);
    ++dialogCounter;
    return id;
}

// Raises the dialog and drops any answer or query result left from before. Input stays disabled
// until UserInput() or PollInput() enables it.
ZSLValue ZGuiQt::ShowDialog(const ZSLTerm& dialogId) {
    ZDialog* dialog = findDialog(dialogId);
    if (!dialog) return ZSLVoid();
    moveDialog(dialog, true);
    dialog->fitToScreen();
    dialog->shown = true;
    inputReturned_ = false;
    pendingInput = ZSLValue(ZSLNull());
    queryMap = ZSLMap(ZSLNull());
    dialog->show();
    // Lets the pending show and layout events run, so that keepOnScreen() works on the dialog as
    // it was really laid out.
    processEvents();
    dialog->keepOnScreen();
    dialog->setInputEnabled(false);
    return ZSLVoid();
}

ZSLValue ZGuiQt::HideDialog(const ZSLTerm& dialogId) {
    ZDialog* dialog = findDialog(dialogId);
    if (!dialog) return ZSLVoid();
    // At the bottom of the list, the hidden dialog no longer takes the input; the next one becomes
    // the topmost.
    moveDialog(dialog, false);
    inputReturned_ = false;
    pendingInput = ZSLValue(ZSLNull());
    queryMap = ZSLMap(ZSLNull());
    dialog->setInputEnabled(false);
    dialog->hide();
    return ZSLVoid();
}

ZSLValue ZGuiQt::CloseDialog(const ZSLTerm& dialogId) {
    ZDialog* dialog = findDialog(dialogId);
    if (!dialog) return ZSLVoid();
    deleteDialog(dialog);
    processEvents();
    return ZSLVoid();
}

ZSLValue ZGuiQt::ReplaceDialog(const ZSLTerm& showId, const ZSLTerm& closeId) {
    // Closing comes first, so a null showId means the topmost of the dialogs that remain.
    CloseDialog(closeId);
    return ShowDialog(showId);
}

ZSLValue ZGuiQt::UserInput(const ZSLTerm&) {
    // The topmost dialog is always the one that takes input.
    inputReturned_ = false;
    // An answer that came in before this call is returned at once, without waiting.
    if (pendingInput.isNull()) {
        if (ZDialog* dialog = findDialog(ZSLTerm(ZSLNull()))) {
            if (QWidget* focus = focusWidget()) focus->repaint();
            dialog->setInputEnabled(true);
            restoreCursors();
            QEventLoop loop;
            // Keeps the loop of an enclosing UserInput(), if there is one, so that it can be put
            // back when this one ends.
            QEventLoop* outer = inputLoop_;
            inputLoop_ = &loop;
            // exec() can return without an answer, for instance through exitEventLoop(); the flag
            // set by returnNow() decides when waiting is over.
            while (!inputReturned_)
                loop.exec();
            // inputLoop_ must not point to the local loop once this block is left.
            inputLoop_ = outer;
            setWaitCursor();
            dialog->setInputEnabled(false);
        }
    }
    if (pendingInput.isNull()) pendingInput = ZSLVoid();
    ZSLValue result = pendingInput;
    // Cleared so that the same answer is not handed out twice.
    pendingInput = ZSLValue(ZSLNull());
    return result;
}

// Asks for input without waiting. A waiting answer is handed out once, whatever the value says,
// and input then stays as it was; otherwise the value switches input on or off, with anything but
// a boolean counting as false.
ZSLValue ZGuiQt::PollInput(const ZSLTerm&, const ZSLValue& value) {
    bool accept = getBool(value, false);
    ZDialog* dialog = findDialog(ZSLTerm(ZSLNull()));
    if (!dialog) return ZSLVoid();
    if (!pendingInput.isNull()) {
        ZSLValue result = pendingInput;
        pendingInput = ZSLValue(ZSLNull());
        return result;
    }
    if (dialog->inputEnabled() != accept) dialog->setInputEnabled(accept);
    return ZSLVoid();
}

// The flag is set before the loop is told to exit, or UserInput() would go round again. The lookup
// with a null id also makes the topmost dialog the current one.
void ZGuiQt::returnNow() {
    inputReturned_ = true;
    if (inputLoop_) inputLoop_->exit();
    if (ZDialog* dialog = findDialog(ZSLTerm(ZSLNull()))) dialog->setInputEnabled(false);
}

ZSLValue ZGuiQt::QueryDialog(const ZSLTerm& dialogId) {
    ZDialog* dialog = findDialog(dialogId);
    if (!dialog) return ZSLVoid();
    // The widgets' values come back through the shared queryMap; a fresh map keeps out those of an
    // earlier query.
    queryMap = ZSLMap();
    dialog->queryValues(ZSLTerm(ZSLNull()));
    return queryMap;
}

ZSLValue ZGuiQt::ChangeDialog(const ZSLValue& values, const ZSLTerm& dialogId) {
    if (values.isNull() || !values->isMap()) return ZSLVoid();
    if (ZDialog* dialog = findDialog(dialogId))
        dialog->changeValues(ZSLTerm(ZSLNull()), ZSLMap(static_cast<ZSLMapRep*>(values.rep())));
    return ZSLVoid();
}

// The button group lookup works on currentDialog_, not on the parameter, so findDialog() must have
// just returned this same dialog. An unclaimed group of that id is asked first, then the dialog
// itself.
ZWidget* ZGuiQt::findWidgetIn(ZDialog* dialog, const ZSLTerm& widgetId) {
    ZSLTerm id = getIdTerm(widgetId);
    if (id.isNull()) return nullptr;
    auto* group = static_cast<ZButtonGroup*>(findButtonGroup(id, false));
    if (group && !group->claimed)
        if (ZWidget* w = group->findWidget(id)) return w;
    return dialog->findWidget(id);
}

ZSLValue ZGuiQt::QueryWidget(const ZSLTerm& widgetId, const ZSLTerm& dialogId) {
    ZDialog* dialog = findDialog(dialogId);
    if (!dialog) return ZSLVoid();
    ZWidget* w = findWidgetIn(dialog, widgetId);
    if (!w) return ZSLVoid();
    ZSLValue value = w->getValue();
    return value.isNull() ? ZSLValue(ZSLVoid()) : value;
}

ZSLValue ZGuiQt::ChangeWidget(const ZSLValue& value, const ZSLTerm& widgetId,
                              const ZSLTerm& dialogId) {
    if (value.isNull()) return ZSLVoid();
    ZDialog* dialog = findDialog(dialogId);
    if (!dialog) return ZSLVoid();
    if (ZWidget* w = findWidgetIn(dialog, widgetId)) w->setValue(value);
    return ZSLVoid();
}

ZSLValue ZGuiQt::ControlWidget(const ZSLValue& command, const ZSLTerm& widgetId,
                               const ZSLTerm& dialogId) {
    ZDialog* dialog = findDialog(dialogId);
    if (!dialog) return ZSLVoid();
    if (command.isNull() || !command->isTerm()) return ZSLVoid();
    if (ZWidget* w = findWidgetIn(dialog, widgetId)) w->controlWidget(command);
    return ZSLVoid();
}

// Answers void in every case; a failed save shows up in the log alone.
ZSLValue ZGuiQt::ScreenShot(const ZSLTerm& dialogId, const ZSLValue& fileName) {
    std::string name = getString(fileName, "");
    ZDialog* dialog = findDialog(dialogId);
    if (!dialog || name.empty()) return ZSLVoid();
    // decodeName gives back the very bytes of the name when Qt opens it.
    QString file = QFile::decodeName(QByteArray(name.data(), static_cast<int>(name.size())));
    if (!dialog->grab().save(file, "PNG"))
        logMessage(2, "qt", 1, "Cannot save a screen shot of dialog %d to %s", dialog->number(),
                   name.c_str());
    return ZSLVoid();
}

// Opens the group of that id in the current dialog, or claims it if findButtonGroup() made it
// earlier. The dialog's map owns the group; callers get a plain pointer that is valid as long as
// the entry.
void* ZGuiQt::openButtonGroup(const ZSLValue& id) {
    if (id.isNull() || !id->isTerm()) return currentButtonGroup();
    if (!currentDialog_) return nullptr;
    std::string key = id.toString();
    auto& groups = currentDialog_->buttonGroups;
    auto it = groups.find(key);
    if (it != groups.end()) {
        it->second->claimed = true;
        return it->second.get();
    }
    auto group = std::make_unique<ZButtonGroup>(this, id);
    ZButtonGroup* g = group.get();
    groups.emplace(key, std::move(group));
    return g;
}

void ZGuiQt::setCurrentButtonGroup(void* group) {
    if (currentDialog_) currentDialog_->currentGroup = static_cast<ZButtonGroup*>(group);
}

// The default group is opened on first use. It is requested with a term, not a null id, because
// openButtonGroup() would otherwise call back here without end.
void* ZGuiQt::currentButtonGroup() {
    if (!currentDialog_) return nullptr;
    if (!currentDialog_->currentGroup)
        currentDialog_->currentGroup =
            static_cast<ZButtonGroup*>(openButtonGroup(ZSLTerm("", true)));
    return currentDialog_->currentGroup;
}

// With create set, a missing group is made but left unclaimed, so a button can refer to a group
// that is opened later. Example: a lookup creates the group with claimed false, then
// openButtonGroup() with the same id finds it and sets claimed to true.
void* ZGuiQt::findButtonGroup(const ZSLValue& id, bool create) {
    if (id.isNull() || !id->isTerm()) return currentButtonGroup();
    if (!currentDialog_) return nullptr;
    auto& groups = currentDialog_->buttonGroups;
    auto it = groups.find(id.toString());
    if (it != groups.end()) return it->second.get();
    if (!create) return nullptr;
    auto* group = static_cast<ZButtonGroup*>(openButtonGroup(id));
    if (group) group->claimed = false;
    return group;
}
