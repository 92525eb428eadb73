// The debug file and the text forms.  The file is opened so that a link or
// another user's file in a shared directory cannot be made to grow.
#include "debugStream.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "NCRect.h"
#include "NCursesPanel.h"
#include "Z2WriteAll.h"
#include "ZWidget.h"

// Writes a debug trace to the file named by an environment variable, and renders values, widgets,
// windows, panels and key codes as text. Inserted text collects in the buffer object, which passes
// it to the file descriptor when it is full, flushed or closed. While no file is open the stream
// carries badbit, so insertions do nothing and callers need not ask first. This global object
// reads the variable as it is constructed; a later start() closes the old file and reads it again.
DebugStream debugStream;

DebugFileBuffer::~DebugFileBuffer() {
    close();
}

bool DebugFileBuffer::open(const char* path) {
    close();
    int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    struct stat st;
    // fstat asks about the descriptor already open, so the answer concerns the very file that will
    // be written, even if the path is changed meanwhile.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void DebugFileBuffer::close() {
    if (fd_ < 0) return;
    // Pending text must go out while fd_ is still valid; with fd_ at -1 writeOut would only drop
    // it.
    writeOut();
    ::close(fd_);
    fd_ = -1;
}

void DebugFileBuffer::writeOut() {
    // Write errors are ignored.
    if (fd_ >= 0) write_all(fd_, pbase(), static_cast<size_t>(pptr() - pbase()));
    // The buffer is emptied even when nothing could be written, so overflow can rely on finding
    // room.
    setp(buffer_, buffer_ + sizeof buffer_);
}

DebugFileBuffer::int_type DebugFileBuffer::overflow(int_type ch) {
    // With 4096 characters pending, the next one arrives here: the full buffer is written and that
    // character becomes the first of the emptied one.
    writeOut();
    // A call with eof carries no character to store; not_eof turns it into a value that does not
    // signal failure.
    if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
    *pptr() = traits_type::to_char_type(ch);
    pbump(1);
    return ch;
}

int DebugFileBuffer::sync() {
    writeOut();
    return 0;
}

DebugStream::DebugStream() : std::ostream(nullptr) {
    // The base class is constructed before buffer_, so it starts without a buffer and gets it only
    // here.
    rdbuf(&buffer_);
    start();
}

void DebugStream::start() {
    buffer_.close();
    // A failed earlier start left badbit set, which would keep a newly opened file silent.
    clear();
    const char* path = std::getenv("VA_ROVI_DBG");
    if (!path || !buffer_.open(path)) {
        setstate(std::ios::badbit);
        return;
    }
    *this << "tdbg"
          << "+++[ START ] DEBUG is on! =====" << std::endl;
}

DebugStream::~DebugStream() {
    *this << "tdbg"
          << "---[ END ]" << std::endl;
    buffer_.close();
}

std::ostream& operator<<(std::ostream& os, DebugKind kind) {
    return os << zslValueTypeName(kind.kind);
}

std::ostream& operator<<(std::ostream& os, const ZSLValue& value) {
    // With the trace off the text form is not even made: a dialog's term
    // may hold megabytes of text.
    if (!os) return os;
    if (value.isNull()) return os << "ZSLValue(nil)";
    return os << "(" << DebugKind{value->kind()} << ")" << value.toString();
}

std::ostream& operator<<(std::ostream& os, const ZWidget* widget) {
    if (!widget) return os << "ZWidget(nil)";
    return os << "ZWidget(" << static_cast<const void*>(widget) << "[" << widget->id() << "])";
}

std::ostream& operator<<(std::ostream& os, const z2nc::NCursesWindow* window) {
    if (!window) return os << "WIN(nil)";
    // A window without curses window answers -1 for its last line and
    // column; its size still shows as 1 by 1.
    NCRect rect{NCPos(static_cast<uint32_t>(window->begy()), static_cast<uint32_t>(window->begx())),
                NCSize(static_cast<uint32_t>(window->maxy() + 1),
                       static_cast<uint32_t>(window->maxx() + 1))};
    return os << "WIN{" << static_cast<const void*>(window) << rect << "}";
}

std::ostream& operator<<(std::ostream& os, const z2nc::NCursesPanel* panel) {
    if (!panel) return os << "PAN(nil)";
    // The cast selects the window overload; without it this operator would call itself without
    // end.
    return os << "PAN{" << static_cast<const z2nc::NCursesWindow*>(panel) << "("
              << (panel->hidden() ? 'h' : 'H') << ")}";
}

namespace {
// The curses names of the key codes 256 to 264 and 328 to 410.
const char* const lowKeyNames[] = {"CODE_YES", "MIN",  "DOWN",      "UP", "LEFT",
                                   "RIGHT",    "HOME", "BACKSPACE", "F0"};
const char* const highKeyNames[] = {
    "DL",     "IL",       "DC",       "IC",      "EIC",       "CLEAR",    "EOS",       "EOL",
    "SF",     "SR",       "NPAGE",    "PPAGE",   "STAB",      "CTAB",     "CATAB",     "ENTER",
    "SRESET", "RESET",    "PRINT",    "LL",      "A1",        "A3",       "B2",        "C1",
    "C3",     "BTAB",     "BEG",      "CANCEL",  "CLOSE",     "COMMAND",  "COPY",      "CREATE",
    "END",    "EXIT",     "FIND",     "HELP",    "MARK",      "MESSAGE",  "MOVE",      "NEXT",
    "OPEN",   "OPTIONS",  "PREVIOUS", "REDO",    "REFERENCE", "REFRESH",  "REPLACE",   "RESTART",
    "RESUME", "SAVE",     "SBEG",     "SCANCEL", "SCOMMAND",  "SCOPY",    "SCREATE",   "SDC",
    "SDL",    "SELECT",   "SEND",     "SEOL",    "SEXIT",     "SFIND",    "SHELP",     "SHOME",
    "SIC",    "SLEFT",    "SMESSAGE", "SMOVE",   "SNEXT",     "SOPTIONS", "SPREVIOUS", "SPRINT",
    "SREDO",  "SREPLACE", "SRIGHT",   "SRSUME",  "SSAVE",     "SSUSPEND", "SUNDO",     "SUSPEND",
    "UNDO",   "MOUSE",    "RESIZE"};
static_assert(sizeof highKeyNames / sizeof *highKeyNames == 410 - 328 + 1);
} // namespace

std::ostream& operator<<(std::ostream& os, DebugKey key) {
    int k = key.key;
    char number[32];
    std::snprintf(number, sizeof number, "Key: %3d ", k);
    os << number;
    // The tables are indexed from their first code: 258 gives index 2 and prints "<KEY_DOWN>".
    if (k >= 256 && k <= 264) return os << "<KEY_" << lowKeyNames[k - 256] << ">";
    if (k >= 328 && k <= 410) return os << "<KEY_" << highKeyNames[k - 328] << ">";
    if (k == 511) return os << "<KEY_MAX>";
    if (k >= 265 && k <= 327) return os << "<KEY_F" << (k - 264) << ">";
    if (k == 27) return os << "<ESC>";
    // Code 1 becomes 65 and prints "<CTRL-A>". The unsigned comparison keeps negative codes out of
    // this range.
    if (static_cast<unsigned>(k) <= 31) return os << "<CTRL-" << static_cast<char>(k + 64) << ">";
    return os << static_cast<char>(k & 0xff);
}
