// Curses up and down: the rip-off title line, the controlling terminal
// (even when standard input and output are pipes), the attributes that the
// layer's forms, menus and soft labels ask for.
#include "NCursesApplication.h"

#include <clocale>
#include <csignal>
#include <initializer_list>
#include <sys/ioctl.h>
#include <unistd.h>

using z2nc::NCursesWindow;

namespace {
// Curses gives the terminal back itself on SIGINT and SIGTERM when nobody
// else handles them; any other signal that ends the program, or one that
// the runtime has taken over (it ends its children first), would leave the
// terminal raw, with the picture on it.
const int endingSignals[] = {SIGHUP,  SIGQUIT,   SIGINT,  SIGTERM, SIGUSR1, SIGUSR2,
                             SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGPIPE};
// A fault ends the program too: the terminal is given back first, then the
// signal does what it did before (a core by default).
const int crashingSignals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS};
struct sigaction previousAction[NSIG];

void restoreTerminalAndEnd(int signal, siginfo_t* info, void* context) {
    ::endwin();
    const struct sigaction& previous = previousAction[signal];
    if (previous.sa_flags & SA_SIGINFO) {
        previous.sa_sigaction(signal, info, context);
    } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        previous.sa_handler(signal);
    } else {
        // Ours was reset on entry: the signal, unblocked when this
        // returns, ends the program with its own status.
        std::raise(signal);
    }
}

// The action before ours comes back, and the signal, raised again, waits
// until this handler returns: a fault that returns would only come again,
// and one sent by another process must still end the program.
void restoreTerminalAndCrash(int signal, siginfo_t*, void*) {
    ::endwin();
    ::sigaction(signal, &previousAction[signal], nullptr);
    std::raise(signal);
}

using Handler = void (*)(int, siginfo_t*, void*);

void takeOver(int signal, Handler handler, bool resetWhenDefault) {
    struct sigaction& previous = previousAction[signal];
    // A signal ignored stays ignored.
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) return;
    // Curses started again: ours is in place already.
    if ((current.sa_flags & SA_SIGINFO) && current.sa_sigaction == handler) return;
    previous = current;
    struct sigaction action {};
    action.sa_sigaction = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags =
        SA_SIGINFO | (resetWhenDefault && previous.sa_handler == SIG_DFL ? SA_RESETHAND : 0);
    ::sigaction(signal, &action, nullptr);
}

// A resize noted for the front-end, then handed to curses' own handler.
volatile sig_atomic_t resizePending = 0;
struct sigaction cursesResizeAction;

void noteResize(int signal, siginfo_t* info, void* context) {
    resizePending = 1;
    const struct sigaction& curses = cursesResizeAction;
    if (curses.sa_flags & SA_SIGINFO)
        curses.sa_sigaction(signal, info, context);
    else if (curses.sa_handler != SIG_DFL && curses.sa_handler != SIG_IGN)
        curses.sa_handler(signal);
}

void noteResizes() {
    struct sigaction current {};
    if (::sigaction(SIGWINCH, nullptr, &current) != 0) return;
    if ((current.sa_flags & SA_SIGINFO) && current.sa_sigaction == noteResize) return;
    cursesResizeAction = current;
    struct sigaction action {};
    action.sa_sigaction = noteResize;
    sigemptyset(&action.sa_mask);
    // Without SA_RESTART, as curses has it: the read of a key is to end,
    // so that curses can answer KEY_RESIZE.
    action.sa_flags = SA_SIGINFO | (current.sa_flags & SA_RESTART);
    ::sigaction(SIGWINCH, &action, nullptr);
}

void restoreTerminalOnSignals() {
    for (int signal : endingSignals)
        takeOver(signal, restoreTerminalAndEnd, true);
    for (int signal : crashingSignals)
        takeOver(signal, restoreTerminalAndCrash, false);
}
} // namespace

NCursesApplication* NCursesApplication::application = nullptr;
NCursesWindow* NCursesApplication::titleWin = nullptr;
bool NCursesApplication::useStandardScreen = true;
SCREEN* NCursesApplication::terminalScreen = nullptr;
FILE* NCursesApplication::terminalIn = nullptr;
FILE* NCursesApplication::terminalOut = nullptr;

NCursesApplication::NCursesApplication(bool wantColors) : colored(wantColors) {
    if (application) throw z2nc::NCursesException("Application object already created.", -1);
    application = this;
    z2nc::NCursesAttributes::current = this;
}

NCursesApplication::~NCursesApplication() {
    delete titleWin;
    titleWin = nullptr;
    delete rootWin;
    rootWin = nullptr;
    ::endwin();
    if (terminalScreen) {
        ::delscreen(terminalScreen);
        terminalScreen = nullptr;
    }
    if (terminalIn) std::fclose(terminalIn);
    if (terminalOut) std::fclose(terminalOut);
    terminalIn = terminalOut = nullptr;
    // A later user interface in the same process may start afresh.
    application = nullptr;
    z2nc::NCursesAttributes::current = nullptr;
}

bool NCursesApplication::takeResize() {
    if (!resizePending) return false;
    resizePending = 0;
    winsize size{};
    int fd = terminalOut ? fileno(terminalOut) : STDOUT_FILENO;
    if (::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return false;
    // The whole terminal: curses takes the title line off itself.
    return ::resizeterm(size.ws_row, size.ws_col) == OK;
}

int NCursesApplication::initTitleWindow(NCursesWindow& win) {
    titleWin = &win;
    return 0;
}

void NCursesApplication::openControllingTerminal() {
    if (useStandardScreen || !(isatty(1) || isatty(2))) return;
    const char* name = ttyname(1);
    if (!name) name = ttyname(2);
    if (!name) return;
    FILE* in = std::fopen(name, "re");
    FILE* out = std::fopen(name, "we");
    if (in && out) terminalScreen = ::newterm(nullptr, out, in);
    if (!terminalScreen) {
        if (in) std::fclose(in);
        if (out) std::fclose(out);
        return;
    }
    terminalIn = in;
    terminalOut = out;
    ::set_term(terminalScreen);
}

int NCursesApplication::execute() {
    bool wantColors = colored;
    int ts = titlesize();
    if (ts > 0) NCursesWindow::ripOffLine(ts, initTitleWindow);
    // Line drawing and UTF-8 text need the user's locale; the text forms of
    // floats keep their point.
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
    openControllingTerminal();
    if (!terminalScreen) ::initscr();
    restoreTerminalOnSignals();
    noteResizes();
    NCursesWindow::newScreen();
    rootWin = new NCursesWindow(::stdscr);
    init(wantColors);
    if (ts > 0) title();
    return run();
}

const short NCursesApplication::pairColours[8][2] = {
    {COLOR_YELLOW, COLOR_BLUE}, {COLOR_CYAN, COLOR_BLUE},   {COLOR_BLACK, COLOR_BLUE},
    {COLOR_BLACK, COLOR_CYAN},  {COLOR_BLUE, COLOR_YELLOW}, {COLOR_BLACK, COLOR_GREEN},
    {COLOR_WHITE, COLOR_BLACK}, {COLOR_YELLOW, COLOR_RED}};

void NCursesApplication::definePairs(short count) {
    for (short pair = 1; pair <= count; ++pair) {
        rootWin->setColor(pair);
        rootWin->setPalette(pairColours[pair - 1][0], pairColours[pair - 1][1]);
    }
}

void NCursesApplication::init(bool wantColors) {
    if (wantColors) NCursesWindow::useColors();
    if (NCursesWindow::numberOfColors() < 2) {
        colored = false;
        return;
    }
    colored = true;
    definePairs(6);
    rootWin->bkgd(' ' | windowBackgroundAttr());
}

chtype NCursesApplication::foregroundAttr() const {
    return colored ? COLOR_PAIR(1) : A_BOLD;
}
chtype NCursesApplication::backgroundAttr() const {
    return colored ? COLOR_PAIR(2) : A_NORMAL;
}
chtype NCursesApplication::inactiveAttr() const {
    return colored ? (COLOR_PAIR(3) | A_DIM) : A_DIM;
}
chtype NCursesApplication::labelAttr() const {
    return colored ? COLOR_PAIR(4) : A_NORMAL;
}
chtype NCursesApplication::dialogBackgroundAttr() const {
    return colored ? COLOR_PAIR(4) : A_NORMAL;
}
chtype NCursesApplication::windowBackgroundAttr() const {
    return colored ? COLOR_PAIR(5) : A_NORMAL;
}
chtype NCursesApplication::titleAttr() const {
    return colored ? COLOR_PAIR(6) : A_BOLD;
}

int startApplication(int argc, char** argv) {
    NCursesApplication* app = NCursesApplication::getApplication();
    if (!app) return 1;
    app->handleArgs(argc, argv);
    ::endwin();
    return app->execute();
}
