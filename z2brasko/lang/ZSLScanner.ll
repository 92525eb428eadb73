%{
// The lexical syntax of ZSL.  Longest match wins; between equally long
// matches the earlier rule does.
#define ZSL_SCANNER_IMPLEMENTATION
#include "ZSLScanner.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ZSLDeclaration.h"
#include "ZSLLog.h"
#include "ZSLTokens.h"

namespace {
// A constant beyond 64 bits is clamped as strtoll and strtoull do, and said.
int64_t integerOf(const char* text, size_t length, int base) {
    // Most constants are short enough that they cannot overflow: their
    // digits are added up here, without the library's general conversion.
    const char* digits = base == 16 ? text + 2 : text;
    size_t n = base == 16 ? length - 2 : length;
    if (n <= (base == 10 ? 18u : base == 8 ? 21u : 15u)) {
        uint64_t v = 0;
        for (const char* d = digits; d < digits + n; ++d) {
            int x = *d <= '9' ? *d - '0' : (*d | 0x20) - 'a' + 10;
            v = v * static_cast<unsigned>(base) + static_cast<unsigned>(x);
        }
        return static_cast<int64_t>(v);
    }
    errno = 0;
    int64_t v = base == 10 ? static_cast<int64_t>(strtoll(text, nullptr, 10))
                           : static_cast<int64_t>(strtoull(base == 16 ? text + 2 : text, nullptr, base));
    if (errno == ERANGE)
        ZSL_LOG(2, 1006, "Scanner: integer constant %.64s beyond 64 bits, taken as %lld", text,
                static_cast<long long>(v));
    return v;
}
} // namespace

#undef YY_INPUT
#define YY_INPUT(buf, result, max_size) (result) = LexerInput((char*)(buf), (int)(max_size))

// The matcher reads every character it looks at through this macro; where
// it looked last tells how far a reader of single bytes would have read.
namespace {
thread_local const char* lookedAt = nullptr;
}
#undef YY_SC_TO_UI
#define YY_SC_TO_UI(c) (lookedAt = &(c), (YY_CHAR)(c))

// The scanner asks for as much as its buffer has room for: were each read
// capped, a token longer than the cap would be matched again from its start
// after every read (a long comment or run of blanks in a file).
#define YY_READ_BUF_SIZE 0x40000000
%}

%option c++ prefix="zsl" yyclass="ZSLScanner"
%option noyywrap interactive yylineno 8bit nometa-ecs
%option nounput noinput
%x STR COMMENT_LINE BLOCK_COMMENT LINE_COMMENT NAME

DIGIT   [0-9]
IDCHAR  [A-Za-z0-9_]
EXP     [eE][+-]?{DIGIT}+

%%

^[ \t]{0,64}"#"[^\n]{0,32}\n      { /* a short comment line, in one match */ }
^[ \t]{0,64}"#"                  { /* comment line; the blanks before "#" are bounded so
                                     that a long run of blanks at the start of a line is
                                     not looked through to its end before every piece */
                                  comment.clear();
                                  BEGIN(COMMENT_LINE); }
<COMMENT_LINE>[^\n]{1,16}        { keepCommentRun('\n'); }
<COMMENT_LINE>\n                 { comment.clear(); BEGIN(INITIAL); }
<COMMENT_LINE><<EOF>>           { /* without its newline the line is no comment: "#" is
                                     unexpected, and what follows it is scanned */
                                  BEGIN(INITIAL);
                                  unexpected('#');
                                  replayComment(0);
                                  yy_set_bol(0); }
"/*"([^*]|"*"[^/]){0,16}"*/"     { /* a short block comment, in one match */ }
"/*"                            { comment.assign("/*"); BEGIN(BLOCK_COMMENT); }
<BLOCK_COMMENT>"*/"             { comment.clear(); BEGIN(INITIAL); }
<BLOCK_COMMENT>"*"(.|\n)|"*"    { comment.append(yytext, yyleng); }
<BLOCK_COMMENT>[^*]{1,16}       { keepCommentRun('*'); }
<BLOCK_COMMENT><<EOF>>          { /* without its end mark the text is no comment: it is
                                     scanned as tokens from its "/" on */
                                  BEGIN(INITIAL);
                                  replayComment(1);
                                  return '/'; }
"//"[^\n]{0,32}/\n               { /* a short line comment, in one match */ }
"//"                            { comment.assign("//"); BEGIN(LINE_COMMENT); }
<LINE_COMMENT>[^\n]{1,16}        { keepCommentRun('\n'); }
<LINE_COMMENT>\n                 { /* the newline is scanned next, as white space */
                                  yyless(0);
                                  yy_set_bol(0);
                                  comment.clear();
                                  BEGIN(INITIAL); }
<LINE_COMMENT><<EOF>>           { /* without a newline after it "//" is two "/" */
                                  BEGIN(INITIAL);
                                  replayComment(1);
                                  return '/'; }
[ \t\n]{1,16}                    { /* white space, cut as literals are; the rest of a long
                                     run goes over without the matcher */
                                  if (yyleng == 16) skipBlankRun(); }
"``"                            { return DEEP_QUOTE; }
"nil"                           { setValue(ZSLVoid()); return ZSL_VOID; }
"true"|"false"                  { setValue(ZSLBoolean(yytext[0] == 't')); return ZSL_BOOLEAN; }
{DIGIT}+"."{DIGIT}+{EXP}?|{DIGIT}+{EXP} {
                                  setValue(ZSLFloat(strtod(yytext, nullptr))); return ZSL_FLOAT; }
[1-9]{DIGIT}*                   { setValue(ZSLInteger(integerOf(yytext, yyleng, 10))); return ZSL_INTEGER; }
0[0-7]*                         { setValue(ZSLInteger(integerOf(yytext, yyleng, 8))); return ZSL_INTEGER; }
0x[0-9a-fA-F]+                  { setValue(ZSLInteger(integerOf(yytext, yyleng, 16))); return ZSL_INTEGER; }
\"                              {
                                  if (!literalBuffer && !growLiteral(0)) {
                                      ZSL_LOG(3, 1005, "Scanner: no memory, bailing out");
                                      return 0;
                                  }
                                  literalWrite = literalBuffer;
                                  BEGIN(STR);
                                }
<STR>\"                         {
                                  *literalWrite = '\0';
                                  BEGIN(INITIAL);
                                  setValue(ZSLString(std::string(literalBuffer, literalWrite - literalBuffer)));
                                  return ZSL_STRING;
                                }
<STR>\\[0-7]{3}                 {
                                  int byte = (yytext[1] - '0') * 64 + (yytext[2] - '0') * 8 + (yytext[3] - '0');
                                  if (byte == 0 || byte > 255) {
                                      ZSL_LOG(2, 1004, "Scanner: bad octal constant");
                                  } else {
                                      char c = static_cast<char>(byte);
                                      if (!appendLiteral(&c, 1)) return 0;
                                  }
                                }
<STR>\\(.|\n)                   {
                                  char c = yytext[1];
                                  switch (c) {
                                  case 'n': c = '\n'; break;
                                  case 'r': c = '\r'; break;
                                  case 't': c = '\t'; break;
                                  case 'b': c = '\b'; break;
                                  case 'f': c = '\f'; break;
                                  default: break;
                                  }
                                  if (yytext[1] != '\n' && !appendLiteral(&c, 1)) return 0;
                                }
<STR>[^\\"]{1,64}                { /* runs are cut so that a long literal
                                     read byte by byte is not rescanned */
                                  if (!appendLiteral(yytext, yyleng) || !appendPlainRun()) return 0; }
<STR>\\                         { /* a backslash at the very end of the input */ }
"."({IDCHAR}+)?("."{IDCHAR}+)*  { setValue(ZSLPath(yytext)); return ZSL_PATH; }
"return"                        { return RETURN; }
"define"                        { return DEFINE; }
"continue"                      { return CONTINUE; }
"break"                         { return BREAK; }
"if"                            { return IF; }
"else"                          { return ELSE; }
"do"                            { return DO; }
"while"                         { return WHILE; }
"repeat"                        { return REPEAT; }
"until"                         { return UNTIL; }
"for"                           { return FOR; }
"in"                            { return IN; }
"empty"                         { return EMPTY; }
"integer"/"("                   { return INTEGER_BRACKET; }
"list"                          { return LIST; }
"any"                           { setValue(ZSLDeclAny()); return ZSL_DECLANY; }
"void"                          { setValue(ZSLDeclType(ZT_VOID)); return ZSL_DECLTYPE; }
"integer"                       { setValue(ZSLDeclType(ZT_INTEGER)); return ZSL_DECLTYPE; }
"boolean"                       { setValue(ZSLDeclType(ZT_BOOLEAN)); return ZSL_DECLTYPE; }
"float"                         { setValue(ZSLDeclType(ZT_FLOAT)); return ZSL_DECLTYPE; }
"string"                        { setValue(ZSLDeclType(ZT_STRING)); return ZSL_DECLTYPE; }
"time"                          { setValue(ZSLDeclType(ZT_TIME)); return ZSL_DECLTYPE; }
"path"                          { setValue(ZSLDeclType(ZT_PATH)); return ZSL_DECLTYPE; }
"locale"                        { setValue(ZSLDeclType(ZT_LOCALE)); return ZSL_DECLTYPE; }
"symbol"                        { setValue(ZSLDeclType(ZT_SYMBOL)); return ZSL_DECLTYPE; }
"declaration"                   { setValue(ZSLDeclType(ZT_DECLARATION)); return ZSL_DECLTYPE; }
"term"                          { setValue(ZSLDeclType(ZT_TERM)); return ZSL_DECLTYPE; }
"map"                           { setValue(ZSLDeclType(ZT_MAP)); return ZSL_DECLTYPE; }
"block"                         { setValue(ZSLDeclType(ZT_BLOCK)); return ZSL_DECLTYPE; }
"`"[A-Za-z_]{IDCHAR}{0,15}      { /* names too are cut; a long one is gathered */
                                  if (yyleng < 17) {
                                      setSymbol(yytext + 1, true);
                                      return ZSL_SYMBOL;
                                  }
                                  startLongName(yytext + 1, true); }
[A-Za-z]{IDCHAR}{0,15}|"_"{IDCHAR}{1,15} {
                                  if (yyleng < 16) {
                                      setSymbol(yytext, false);
                                      return ZSL_SYMBOL;
                                  }
                                  startLongName(yytext, false); }
<NAME>{IDCHAR}{1,16}            { keepNameRun(); }
<NAME>.|\n                      { yyless(0); yy_set_bol(0); BEGIN(INITIAL); return finishLongName(); }
<NAME><<EOF>>                   { BEGIN(INITIAL); endAfterReplay = true; return finishLongName(); }
"_"                             { return I18N; }
"=="                            { return EQUAL; }
"<"                             { return ST; }
">"                             { return GT; }
"<="                            { return SE; }
">="                            { return GE; }
"!="                            { return NEQ; }
"="                             { return ASSIGN; }
"&&"                            { return AND; }
"||"                            { return OR; }
".."                            { return DOT_DOT; }
[!$%&()*+,\-/:;\[\]{}|]         { return yytext[0]; }
.|\n                            { unexpected(yytext[0]); }

%%

ZSLScanner::ZSLScanner(FILE* s, const char* name)
    : inputName(name ? name : ""), stream(s) {}

ZSLScanner::ZSLScanner(const char* t) : text(t) {}

ZSLScanner::ZSLScanner(int fd, const char* name)
    : inputName(name ? name : ""), descriptor(fd) {}

ZSLScanner::~ZSLScanner() {
    free(literalBuffer);
    for (int fd : peekPipe)
        if (fd >= 0) close(fd);
}

bool ZSLScanner::growLiteral(size_t more) {
    size_t used = literalWrite && literalBuffer ? literalWrite - literalBuffer : 0;
    size_t add = std::max<size_t>(more, literalCapacity);
    if (add < 1024) add = 1024;
    size_t capacity = literalCapacity + add;
    if (capacity > 0x7fffffff) return false;
    char* grown = static_cast<char*>(realloc(literalBuffer, capacity));
    if (!grown) return false;
    literalBuffer = grown;
    literalWrite = grown + used;
    literalCapacity = static_cast<int>(capacity);
    return true;
}

// Where a run of bytes that `belongs` takes ends in what the buffer holds,
// from where the matcher stopped (the byte it held put back), counting the
// run's lines.  The matcher is handed the run with passRun: a long run
// matched piece by piece would cost the matcher's work per byte, and one
// that came through a pipe (a read at a time of what the pipe holds) would
// be matched again from its start after every read.
template <class Belongs> char* ZSLScanner::runEnd(Belongs belongs) {
    char* to = yy_c_buf_p;
    *to = yy_hold_char;
    const char* limit = YY_CURRENT_BUFFER->yy_ch_buf + yy_n_chars;
    while (to < limit && belongs(*to)) {
        if (*to == '\n') ++yylineno;
        ++to;
    }
    return to;
}

// The scanner goes on at `to` as after a match that ended there.
void ZSLScanner::passRun(char* to) {
    yy_hold_char = *to;
    *to = '\0';
    yy_c_buf_p = to;
}

namespace {
bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
} // namespace

// The rest of a run of plain characters in a literal that the buffer
// already holds goes over at once.
bool ZSLScanner::appendPlainRun() {
    const char* from = yy_c_buf_p;
    char* to = runEnd([](char c) { return c != '"' && c != '\\'; });
    bool appended = appendLiteral(from, static_cast<size_t>(to - from));
    passRun(to);
    return appended;
}

// Likewise the rest of a run of white space.  Where the buffer ends inside
// the run the run may go on, so the piece must not end with a newline: the
// next piece would then begin a line, and a "#" after blanks there would
// open a comment line, which the rest of a run of white space never does.
void ZSLScanner::skipBlankRun() {
    const char* limit = YY_CURRENT_BUFFER->yy_ch_buf + yy_n_chars;
    char* to = runEnd([](char c) { return c == ' ' || c == '\t' || c == '\n'; });
    if (to == limit && to[-1] == '\n') {
        // Left for the next piece, which begins with it.
        --to;
        --yylineno;
    }
    passRun(to);
    YY_CURRENT_BUFFER->yy_at_bol = to[-1] == '\n';
}

void ZSLScanner::unexpected(char c) {
    char text[2] = {c, '\0'};
    ZSL_LOG(2, 1003, "Scanner: Syntax error in line %d: Unexpected char '%s' ignored", yylineno,
            text);
}

// The piece matched and the rest of the comment's run that the buffer holds
// (up to `stop`) are kept: a comment is scanned as tokens after all when the
// input ends before its end.
void ZSLScanner::keepCommentRun(char stop) {
    comment.append(yytext, yyleng);
    if (yyleng < 16) return;
    const char* from = yy_c_buf_p;
    char* to = runEnd([stop](char c) { return c != stop; });
    comment.append(from, static_cast<size_t>(to - from));
    passRun(to);
}

// A comment that the input ended inside is no comment: its text from
// `skip` on is read again as if it came next.  Its lines were counted
// while it was skipped.
void ZSLScanner::replayComment(size_t skip) {
    for (char c : comment)
        if (c == '\n') --yylineno;
    replay = comment.substr(std::min(skip, comment.size()));
    replayAt = 0;
    comment.clear();
    replayed = true;
    if (replay.empty()) endAfterReplay = true;
}

void ZSLScanner::startLongName(const char* text, bool quoted) {
    longName.assign(text);
    longNameQuoted = quoted;
    BEGIN(NAME);
}

// The piece matched and the rest of a long name that the buffer holds join
// the name.
void ZSLScanner::keepNameRun() {
    longName.append(yytext, yyleng);
    if (yyleng < 16) return;
    const char* from = yy_c_buf_p;
    char* to = runEnd(isNameChar);
    longName.append(from, static_cast<size_t>(to - from));
    passRun(to);
}

int ZSLScanner::finishLongName() {
    setValue(ZSLSymbol(longName, longNameQuoted));
    longName.clear();
    return ZSL_SYMBOL;
}

bool ZSLScanner::appendLiteral(const char* bytes, size_t n) {
    size_t used = literalWrite - literalBuffer;
    // The buffer doubles, also for a long run appended at once.
    while (used + n >= static_cast<size_t>(literalCapacity)) {
        if (!growLiteral(0)) {
            ZSL_LOG(3, 1005, "Scanner: no memory, bailing out");
            return false;
        }
    }
    memcpy(literalWrite, bytes, n);
    literalWrite += n;
    return true;
}

int ZSLScanner::LexerInput(char* buf, int max) {
    if (!replay.empty()) {
        size_t n = std::min(static_cast<size_t>(max), replay.size() - replayAt);
        memcpy(buf, replay.data() + replayAt, n);
        replayAt += n;
        if (replayAt == replay.size()) {
            replay.clear();
            replayAt = 0;
            endAfterReplay = true;
        }
        return static_cast<int>(n);
    }
    // The input has ended already.
    if (endAfterReplay) {
        endAfterReplay = false;
        return 0;
    }
    if (text) {
        // A text in memory is ours alone: nobody else reads on from where a
        // value ended, so it is always handed over in blocks.  Byte by byte,
        // the scanner would go over a long token again at every byte (a
        // long comment or run of spaces took quadratic time).
        size_t n = strnlen(text, max);
        memcpy(buf, text, n);
        text += n;
        return static_cast<int>(n);
    }
    if (stream) return readStream(buf, max);
    if (descriptor >= 0) return readDescriptor(buf, max);
    ZSL_LOG(5, 19, "ZSLScanner::LexerInput() called and no input defined");
    return 0;
}

// A descriptor read without buffering may be shared with other processes
// (a Shell command reads on where a message ended), so nothing past a value
// may be taken from it.  Reading it a byte per call keeps that but costs a
// system call a byte and makes the scanner go over a long token again at
// every byte.  Instead the scanner is handed what is ready, without taking
// it: a pipe is looked into with tee(), a file is read and sought back.
// Bytes are only taken once the scanner has gone past them, and what it
// has read but not matched when a value is complete stays on the
// descriptor.  Anything else (a terminal, a socket) is read byte by byte.
void ZSLScanner::decidePeeking() {
    peeking = Peeking::none;
    struct stat st;
    if (fstat(descriptor, &st) != 0) return;
    if (S_ISFIFO(st.st_mode)) {
        if (pipe2(peekPipe, O_CLOEXEC) == 0) peeking = Peeking::pipe;
    } else if (S_ISREG(st.st_mode) && lseek(descriptor, 0, SEEK_CUR) >= 0) {
        peeking = Peeking::seekable;
    }
}

// A stream that the next parser reads on from is handled the same way
// when it can seek; one that cannot is read a byte at a time.
int ZSLScanner::readStream(char* buf, int max) {
    if (peeking == Peeking::undecided && !buffered)
        peeking = ftell(stream) >= 0 ? Peeking::seekable : Peeking::none;
    // Also when the parser has been switched to buffered reading since.
    if (!take(untaken)) return 0;
    untaken = 0;
    if (buffered || peeking == Peeking::none)
        return static_cast<int>(fread(buf, 1, buffered ? max : 1, stream));
    return static_cast<int>(fread(buf, 1, max, stream));
}

// Takes n bytes off the descriptor that the scanner already has.
bool ZSLScanner::take(size_t n) {
    if (n == 0) return true;
    if (stream) return fseek(stream, static_cast<long>(n), SEEK_CUR) == 0;
    if (peeking == Peeking::seekable)
        return lseek(descriptor, static_cast<off_t>(n), SEEK_CUR) >= 0;
    char scratch[4096];
    while (n > 0) {
        ssize_t got = read(descriptor, scratch, std::min(n, sizeof scratch));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        n -= static_cast<size_t>(got);
    }
    return true;
}

int ZSLScanner::readDescriptor(char* buf, int max) {
    if (peeking == Peeking::undecided && !buffered) decidePeeking();
    // The scanner asks for more only when it has gone over all it has.
    if (!take(untaken)) return 0;
    untaken = 0;
    waitForInput();
    if (buffered || peeking == Peeking::none) {
        ssize_t n;
        do
            n = read(descriptor, buf, buffered ? max : 1);
        while (n < 0 && errno == EINTR);
        return n < 0 ? 0 : static_cast<int>(n);
    }
    if (peeking == Peeking::seekable) {
        ssize_t n;
        do
            n = read(descriptor, buf, max);
        while (n < 0 && errno == EINTR);
        return n < 0 ? 0 : static_cast<int>(n);
    }
    ssize_t n;
    for (;;) {
        n = tee(descriptor, peekPipe[1], static_cast<size_t>(max), 0);
        if (n >= 0) break;
        if (errno == EINTR) continue;
        if (errno == EAGAIN) {
            pollfd p{descriptor, POLLIN, 0};
            poll(&p, 1, -1);
            continue;
        }
        // Not a pipe after all: read on the safe, slow way.
        peeking = Peeking::none;
        return readDescriptor(buf, max);
    }
    size_t got = 0;
    while (got < static_cast<size_t>(n)) {
        ssize_t r = read(peekPipe[0], buf + got, static_cast<size_t>(n) - got);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += static_cast<size_t>(r);
    }
    untaken = got;
    return static_cast<int>(got);
}

void ZSLScanner::giveBackUnmatched() {
    // After a comment read again the input has ended; nothing is left on it.
    if ((descriptor < 0 && !stream) || buffered || replayed) return;
    if (peeking != Peeking::pipe && peeking != Peeking::seekable) return;
    if (!YY_CURRENT_BUFFER || !yy_c_buf_p) return;
    // What the matcher looked at beyond the value (the character that ended
    // a number, say) counts as read, as it would have been byte by byte.
    char* start = YY_CURRENT_BUFFER->yy_ch_buf;
    const char* end = yy_c_buf_p;
    if (lookedAt >= end && lookedAt < start + yy_n_chars) end = lookedAt + 1;
    size_t unread = static_cast<size_t>(yy_n_chars - (end - start));
    // Only what is still on the descriptor can be left there.
    size_t left = peeking == Peeking::pipe ? std::min(unread, untaken) : unread;
    bool back;
    if (peeking == Peeking::pipe)
        back = take(untaken - left);
    else if (stream)
        back = left == 0 || fseek(stream, -static_cast<long>(left), SEEK_CUR) == 0;
    else
        back = left == 0 || lseek(descriptor, -static_cast<off_t>(left), SEEK_CUR) >= 0;
    untaken = 0;
    if (!back) return;
    // The scanner forgets what it left, as another process may take it
    // before the next value is read: its buffer now ends there, as if it
    // had read no further.
    char* cut = start + yy_n_chars - left;
    if (cut == yy_c_buf_p) yy_hold_char = YY_END_OF_BUFFER_CHAR;
    cut[0] = cut[1] = YY_END_OF_BUFFER_CHAR;
    yy_n_chars = static_cast<int>(cut - start);
    YY_CURRENT_BUFFER->yy_n_chars = yy_n_chars;
}

void ZSLScanner::waitForInput() {
    if (!slowInputReport) return;
    int waited = 0, step = 10;
    for (;;) {
        struct pollfd p = {descriptor, POLLIN, 0};
        int r = poll(&p, 1, step * 1000);
        if (r < 0 && errno == EINTR) continue;
        if (r != 0) return;
        waited += step;
        slowInputReport(waited);
        step = 60;
    }
}

void ZSLScanner::LexerError(const char* message) {
    std::string m(message ? message : "");
    if (m.size() > 4095) m.resize(4095);
    char line[32];
    snprintf(line, sizeof line, "%d", yylineno);
    std::string text = "Syntax error in " + (inputName.empty() ? "ZSL stream" : inputName) +
                       ", line " + line + ": " + m;
    if (firstError_.empty()) firstError_ = text;
    ZSL_LOG(3, 21, "%s", text.c_str());
}
