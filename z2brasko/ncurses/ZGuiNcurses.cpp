// Start-up and end of the text user interface: the colour pairs every
// curses widget uses, the title line and the patterned background.
#include "ZGuiNcurses.h"

#include <cstring>

#include "debugStream.h"

using z2nc::NCursesWindow;

ZGuiNcurses::ZGuiNcurses(int argc, char** argv) : NCursesApplication(true) {
    startApplication(argc, argv);
    debugStream << "ZGuiNcurses" << std::endl;
}

ZGuiNcurses::~ZGuiNcurses() {
    debugStream << "~"
                << "ZGuiNcurses" << std::endl;
    dialogs.clear();
}

void ZGuiNcurses::handleArgs(int argc, char** argv) {
    debugStream << "handleArgs"
                << " "
                << "Args: " << argc << std::endl;
    useStandardScreen = false;
    if (argc > 1 && argv && argv[1] && std::strcmp(argv[1], "-t") == 0) testMode = true;
}

void ZGuiNcurses::init(bool wantColors) {
    debugStream << "init" << std::endl;
    if (wantColors) NCursesWindow::useColors();
    debugStream << "colors()" << NCursesWindow::numberOfColors() << std::endl;
    debugStream << "pairs() " << COLOR_PAIRS << std::endl;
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
    return 1;
}

void ZGuiNcurses::title() {
    debugStream << "title" << std::endl;
    if (!titleWin) return;
    titleWin->bkgd(titleAttr());
    if (titleWin->move(0, (COLS - 4) / 2) != ERR) titleWin->addstr("Zarn2");
    titleWin->noutrefresh();
}

int ZGuiNcurses::useSLKs() {
    debugStream << "useSLKs" << std::endl;
    return -1;
}

int ZGuiNcurses::run() {
    debugStream << "run" << std::endl;
    debugStream << titleWin << std::endl;
    debugStream << rootWin << std::endl;
    rootWin->setColor(7);
    rootWin->setPalette(COLOR_WHITE, COLOR_BLACK);
    ::wbkgd(::stdscr, ACS_CKBOARD | (colored ? COLOR_PAIR(7) : 0));
    rootWin->refresh();
    return 0;
}

// The dialog operations come with the dialogs; until then no request is
// handled.
ZSLValue ZGuiNcurses::Dialog(const ZSLTerm&, const ZSLPath&) {
    return ZSLNull();
}
ZSLValue ZGuiNcurses::ScreenShot(const ZSLTerm&, const ZSLValue&) {
    return ZSLNull();
}
ZSLValue ZGuiNcurses::ShowDialog(const ZSLTerm&) {
    return ZSLNull();
}
ZSLValue ZGuiNcurses::HideDialog(const ZSLTerm&) {
    return ZSLNull();
}
ZSLValue ZGuiNcurses::CloseDialog(const ZSLTerm&) {
    return ZSLNull();
}
ZSLValue ZGuiNcurses::ReplaceDialog(const ZSLTerm&, const ZSLTerm&) {
    return ZSLNull();
}
ZSLValue ZGuiNcurses::UserInput(const ZSLTerm&) {
    return ZSLNull();
}
ZSLValue ZGuiNcurses::PollInput(const ZSLTerm&, const ZSLValue&) {
    return ZSLNull();
}
ZSLValue ZGuiNcurses::ChangeDialog(const ZSLValue&, const ZSLTerm&) {
    return ZSLNull();
}
ZSLValue ZGuiNcurses::QueryDialog(const ZSLTerm&) {
    return ZSLNull();
}
ZSLValue ZGuiNcurses::SetCharset(const ZSLValue&) {
    return ZSLNull();
}
ZSLValue ZGuiNcurses::SetKeyboard(const ZSLValue&) {
    return ZSLNull();
}
ZSLValue ZGuiNcurses::QueryWidget(const ZSLTerm&, const ZSLTerm&) {
    return ZSLNull();
}
ZSLValue ZGuiNcurses::ChangeWidget(const ZSLValue&, const ZSLTerm&, const ZSLTerm&) {
    return ZSLNull();
}
ZSLValue ZGuiNcurses::ControlWidget(const ZSLValue&, const ZSLTerm&, const ZSLTerm&) {
    return ZSLNull();
}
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
void ZGuiNcurses::returnNow() {}
