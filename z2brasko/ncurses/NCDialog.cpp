// Dialog panels: sizing and centring, show and hide, the input step, the
// arrow keys that move a dialog and the screen for a dialog too large.
#include "NCDialog.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "NCButtonGroup.h"
#include "ZGui.h"
#include "debugStream.h"

using z2nc::NCursesPanel;

namespace {
// Dialog numbers count up from here and are never reused in a process, so
// the id of a closed dialog never names a new one.
int64_t nextDialogNumber = 134702179;
} // namespace

// The dispatcher is made here, before any window exists; the panel comes later, when the first
// Show runs Init and that leads to CreateWin. Until then panel is null, which the other methods
// test before they touch the screen.
NCDialog::NCDialog(ZGui* gui, const ZSLPath& options)
    : NCWidget(gui, ZSLValue(ZSLNull()), nullptr), number(nextDialogNumber++),
      dialogId(ZGui::createIdTerm(ZSLInteger(number))) {
    dispatcher = std::make_unique<NCDispatcher>(*this);
    bool defaultSize = false;
    bool warnColor = false;
    if (!options.isNull()) {
        defaultSize = ZGui::hasOption(options, "defaultsize");
        warnColor = ZGui::hasOption(options, "warncolor");
    }
    setFramed(true);
    const NCSize& screen = NCLayout::screenRect().Sze;
    uint32_t h = 1;
    uint32_t w = std::max<uint32_t>(static_cast<uint32_t>(frameTitle.size()), 1);
    if (defaultSize) {
        h = std::max(h, screen.H());
        w = std::max(w, screen.W());
    }
    // The extra two rows and columns are the frame. An empty title gives a minimum of 3x3. With
    // defaultsize on a 24x80 screen, h + 2 is 26 and is cut back to 24, so the dialog fills the
    // screen without exceeding it.
    minSize() = NCSize(std::min(h + 2, screen.H()), std::min(w + 2, screen.W()));
    if (warnColor) {
        normalAttr = passiveAttr = COLOR_PAIR(8);
        activeAttr = COLOR_PAIR(5);
    }
    typeName = "NCDialog";
}

NCDialog::~NCDialog() {
    // A dialog that was never shown has no panel. Otherwise it leaves the screen here, while the
    // panel object still exists.
    if (panel) {
        panel->hide();
        panel->refresh();
    }
}

NCDialog::RefreshNesting::~RefreshNesting() {
    // Inner scopes just lower the depth. Hide, for example, raises it to 1 and SetDialogActive to
    // 2; the inner end brings it back to 1 and only the outer end refreshes. The depth stays at 1
    // during InputDone, so a scope opened in there would not refresh again.
    if (dialog_.refreshDepth > 1) {
        --dialog_.refreshDepth;
        return;
    }
    dialog_.InputDone();
    dialog_.refreshDepth = 0;
}

void NCDialog::InputDone() {
    if (panel) panel->refresh();
}

bool NCDialog::Init() {
    debugStream << "Init"
                << "+++++" << std::endl;
    debugStream << "Init"
                << " " << this << std::endl;
    NCWidget::Init();
    InputDone();
    // The dialog is not active yet, so Next only remembers the first selectable item; that item
    // turns active when DoInput activates the dialog.
    dispatcher->Next();
    debugStream << "Init"
                << " " << this << std::endl;
    debugStream << "Init"
                << "-----" << std::endl;
    return true;
}

namespace {
// The words of `text` in lines of at most `width` columns; a longer word
// is cut.
std::vector<std::string> wrapped(const std::string& text, size_t width) {
    std::vector<std::string> lines;
    std::string line;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        // Only the first width characters of a word are kept; the rest is dropped, not carried to
        // another line.
        std::string word = text.substr(start, end - start).substr(0, width);
        start = end + 1;
        // The 1 is the joining space. At width 16, "unable to layout" is exactly 16 and stays on
        // one line, while "dialog" would make 23 and starts the next.
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}
} // namespace

int NCDialog::showTooLarge(const char* whatNow) {
    char have[48];
    char need[48];
    std::snprintf(have, sizeof have, "have %dx%d", LINES, COLS);
    std::snprintf(need, sizeof need, "need %ux%u", rect().Sze.H(), rect().Sze.W());
    // At least 3 columns keep the wrap width, columns - 2, at 1 or more.
    int columns = std::max(std::min(30, COLS), 3);
    std::vector<std::string> text;
    for (const char* part : {"unable to layout dialog", static_cast<const char*>(have),
                             static_cast<const char*>(need), "", whatNow})
        for (const std::string& line :
             *part ? wrapped(part, static_cast<size_t>(columns - 2)) : std::vector<std::string>{""})
            text.push_back(line);
    auto count = static_cast<int>(text.size());
    // On a small screen the margins go first, then the blank line.
    int lines = std::max(std::min(count + 2, LINES), 1);
    // Wrapped parts hold no empty lines, so the first empty string is the separator. With 5 lines
    // of text, a 7-row screen has room for both margins, a 5-row screen loses the margins, and a
    // 4-row screen loses the separator too; below that the last lines are not drawn.
    auto blank = std::find(text.begin(), text.end(), std::string());
    if (lines < count && blank != text.end()) text.erase(blank);
    count = static_cast<int>(text.size());
    int top = lines >= count + 2 ? 1 : 0;
    int key;
    {
        NCursesPanel message(lines, columns, LINES > lines ? 1 : 0, COLS > columns ? 1 : 0);
        message.bkgd(COLOR_PAIR(5));
        message.leaveok(true);
        for (int row = 0; row + top < lines && row < count; ++row)
            message.addstr(row + top, 1, text[static_cast<size_t>(row)].c_str());
        message.refresh();
        key = ::wgetch(::stdscr);
        // Hidden and refreshed before the block ends, because the panel is destroyed there.
        message.hide();
        message.refresh();
    }
    return key;
}

// CreateWin calls this before it makes or moves a panel, so the exception leaves a new dialog
// without a panel and an existing panel where it was.
void NCDialog::refuseTooLarge() {
    showTooLarge("any key: the script goes on without it");
    throw z2nc::NCursesException("Cannot construct window", -1);
}

bool NCDialog::fitsScreen() {
    const NCRect& r = rect();
    return r.Sze.H() <= static_cast<uint32_t>(LINES) && r.Sze.W() <= static_cast<uint32_t>(COLS);
}

void NCDialog::LayOutAgain() {
    // A hidden dialog keeps its old layout until it is shown again.
    if (!panel || panel->hidden()) return;
    // DestroyWin does nothing for a dialog, so its panel is kept and CreateWin can resize it in
    // place.
    DelWin();
    Activate();
    // Keys other than a resize are not the dialog's while it cannot be
    // shown.
    while (!fitsScreen()) {
        panel->hide();
        // Only a resize computes the layout again; after another key the size is unchanged, the
        // test fails again and the message comes back.
        if (showTooLarge("resize to go on") == KEY_RESIZE) Activate();
    }
    panel->show();
    CheckWin();
    // Show compares this with the current screen to decide whether a hidden dialog missed a
    // resize.
    laidOutFor = NCLayout::screenRect().Sze;
}

void NCDialog::touchEveryPanel() {
    ::touchwin(::stdscr);
    // Given null, panel_above returns the bottom panel, so the walk goes from the bottom of the
    // stack to the top.
    for (PANEL* p = ::panel_above(nullptr); p; p = ::panel_above(p))
        ::touchwin(::panel_window(p));
}

bool NCDialog::CreateWin() {
    NCRect& r = rect();
    if (r.Sze.H() > static_cast<uint32_t>(LINES) || r.Sze.W() > static_cast<uint32_t>(COLS))
        refuseTooLarge();
    const NCSize& screen = NCLayout::screenRect().Sze;
    // The layout puts a root at 0, 0, and a dialog as large as the screen stays there. A smaller
    // one is centred: 10 rows on a 24-row screen start at row 7.
    if (r.Sze.H() < screen.H()) r.Pos.setL((screen.H() - r.Sze.H()) / 2);
    if (r.Sze.W() < screen.W()) r.Pos.setC((screen.W() - r.Sze.W()) / 2);
    int lines = static_cast<int>(r.Sze.H());
    int columns = static_cast<int>(r.Sze.W());
    int line = static_cast<int>(r.Pos.L());
    int column = static_cast<int>(r.Pos.C());
    if (panel) {
        // What a smaller panel no longer covers is drawn again from below.
        if (lines != panel->height() || columns != panel->width() || line != panel->begy() ||
            column != panel->begx())
            touchEveryPanel();
        // The size changes before the position because curses refuses a move that puts part of a
        // window off the screen. Shrinking from 20 rows to 10 on a 24-row screen moves the panel
        // to row 7, where the old height would need 27 rows.
        panel->resize(lines, columns);
        panel->mvwin(line, column);
        return true;
    }
    laidOutFor = NCLayout::screenRect().Sze;
    auto created = std::make_unique<NCursesPanel>(lines, columns, line, column);
    // A new panel starts hidden, so nothing appears until Show.
    if (!created->hidden()) created->hide();
    // win owns the panel; this is a plain pointer to the same object, taken before ownership
    // moves.
    panel = created.get();
    win = std::move(created);
    return true;
}

bool NCDialog::Redraw() {
    if (!panel) return false;
    panel->bkgd(normalAttr);
    panel->erase();
    SetBackground();
    Draw();
    return true;
}

bool NCDialog::Draw() {
    if (!panel) return false;
    // The background is set before the frame is drawn so that the frame takes it: reverse video
    // marks the dialog that is receiving input.
    panel->bkgdset(normalAttr | (IsActive() ? A_REVERSE : 0));
    panel->frame(frameTitle.c_str(), nullptr);
    return true;
}

void NCDialog::Show() {
    if (!panel) Init();
    if (!panel) return;
    if (!(laidOutFor == NCLayout::screenRect().Sze)) {
        // LayOutAgain returns at once for a hidden panel, so the panel must be shown first.
        panel->show();
        LayOutAgain();
    }
    RefreshNesting nesting(*this);
    panel->show();
}

void NCDialog::Hide() {
    if (!panel) return;
    RefreshNesting nesting(*this);
    // The dialog gives up its active state before its panel goes, and the nesting turns both
    // changes into one screen update.
    SetDialogActive(false);
    panel->hide();
    panel->bottom();
}

void NCDialog::SetDialogActive(bool on) {
    if (!panel) return;
    RefreshNesting nesting(*this);
    SetActive(on);
}

void NCDialog::DoInput(bool wait) {
    if (!panel) return;
    {
        // This scope ends before keys are read, so the shown and activated dialog is on the screen
        // while the loop waits.
        RefreshNesting nesting(*this);
        Show();
        SetDialogActive(true);
    }
    dispatcher->ProcessInput(wait);
    // After a poll without waiting the dialog stays active, ready for the next poll.
    if (wait) {
        RefreshNesting nesting(*this);
        SetDialogActive(false);
    }
}

void NCDialog::StopInput() {
    // The key loop checks this flag after the current key, so that key is still finished normally.
    dispatcher->SetReturn();
    RefreshNesting nesting(*this);
    SetDialogActive(false);
}

bool NCDialog::movePanel(int line, int column) {
    panel->mvwin(line, column);
    panel->refresh();
    return true;
}

bool NCDialog::HandleInput(int& key) {
    debugStream << "HandleInput"
                << " "
                << "NCDialog:: " << DebugKey{key} << std::endl;
    if (key == 10 || key == KEY_BACKSPACE) {
        if (key == 10)
            dispatcher->Next();
        else
            dispatcher->Prev();
        if (panel) panel->refresh();
        return true;
    }
    // Keys reach the dialog after the focused item and its parents left them unused. Returning
    // false reports the key as unused.
    if (key != KEY_DOWN && key != KEY_UP && key != KEY_LEFT && key != KEY_RIGHT) return false;
    if (!panel) return true;
    int line = panel->begy();
    int column = panel->begx();
    if (key == KEY_DOWN && line + panel->height() < LINES) return movePanel(line + 1, column);
    if (key == KEY_UP && line >= 1) return movePanel(line - 1, column);
    if (key == KEY_LEFT && column >= 1) return movePanel(line, column - 1);
    if (key == KEY_RIGHT && column + panel->width() < COLS) return movePanel(line, column + 1);
    return true;
}

namespace {
// Radio buttons that name no group share the group of the empty name.
ZSLValue groupKey(const ZSLValue& id) {
    return id.isNull() ? ZSLValue(ZSLTerm("", true)) : id;
}
} // namespace

void* NCDialog::ButtonGroupFor(ZSLValue& groupId) {
    ZSLValue key = groupKey(groupId);
    // Groups are made on first mention of their id, and later buttons with an equal id get the
    // same one. The result is an NCButtonGroup pointer as void*; it must be cast back to exactly
    // that type, since the class has several bases.
    for (const auto& group : buttonGroups)
        if (group->id()->equal(key)) return group.get();
    buttonGroups.push_back(std::make_shared<NCButtonGroup>(gui(), key));
    return buttonGroups.back().get();
}

ZWidget* NCDialog::FindWidget(const ZSLTerm& id) {
    ZSLValue key = groupKey(id);
    // Groups are searched before the widget tree, so an id used by both finds the group.
    for (const auto& group : buttonGroups)
        if (group->id()->equal(key)) return group.get();
    return findWidget(id);
}

void NCDialog::writeDebugForm(std::ostream& os) const {
    os << this;
}

std::ostream& operator<<(std::ostream& os, const NCDialog* dialog) {
    if (!dialog) return os << "NCD(nil)";
    // The cast selects the NCWidget overload; without it this operator would call itself forever.
    return os << "NCD{" << static_cast<const NCWidget*>(dialog) << "}";
}
