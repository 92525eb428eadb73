// The reader's own decoders for e: uudecode with its states kept between
// articles, ship (base-85 and 6/7-bit with a CRC-32), and cut lines.
#include "decode.h"
#include "common.h"
#include "util.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vonk {

// Rebuilds files from the text of one or more articles, in two formats that share one output
// stream. uudecode and unship each read one input per call and keep their progress in file-level
// variables, so a file may go on in a later call; decode_fp stays open while it waits. Both create
// the file through create_output at decode_dest, and decode_end removes one that is given up.
// uud_next_part, when used, must come before the uudecode call it is meant for. part_of and
// cut_line only judge text and touch none of this state.
static DecodeState the_decode;
DecodeState& decode_state() {
    return the_decode;
}

namespace {

struct FileCloser {
    void operator()(FILE* f) const { fclose(f); }
};
std::unique_ptr<FILE, FileCloser> decode_fp;

// A name from a "begin" or ship line may not leave the extraction directory
// nor make a hidden file; the file is created without following links and
// its mode loses set-id bits and what the umask takes away.
FILE* create_output(const std::string& name, mode_t mode) {
    // C0 controls, DEL and C1 ones in their UTF-8 form (a lone byte of
    // 0x80-0x9f may be part of another UTF-8 character)
    bool control = false;
    for (size_t i = 0; i < name.size(); i++) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        unsigned char next = i + 1 < name.size() ? static_cast<unsigned char>(name[i + 1]) : 0;
        control = control || c < ' ' || c == 127 || (c == 0xc2 && next >= 0x80 && next < 0xa0);
    }
    if (name.empty() || name[0] == '.' || name.find('/') != std::string::npos || control) {
        errno = EINVAL;
        return nullptr;
    }
    // name is only tested; the path opened is decode_dest, which the caller must have set from the
    // same name. The file starts with mode 0600 and gets its final one from fchmod below.
    int fd = open(decode_state().decode_dest.c_str(),
                  O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, mode & 0777 & ~mask);
    FILE* f = fdopen(fd, "w");
    if (!f) close(fd);
    return f;
}

bool close_output() {
    // The file must be open here. release comes first so that the pointer does not close the
    // stream again, and ferror is read before fclose frees it. The result of fclose counts too,
    // since it flushes the last bytes.
    FILE* f = decode_fp.release();
    bool bad = ferror(f) != 0;
    return !(fclose(f) != 0 || bad);
}

// ---- uudecode ----

enum UudState {
    // While DECODING, a line that is no data ends the part; while CONTINUING, the same line is
    // skipped, since other text may come before the data of the next part. The states from
    // PART_ENDED on last only until the switch in uudecode has dealt with them.
    SEARCHING,
    FAILED, // searching after a failure
    DECODING,
    CONTINUING, // waiting for the next part
    PART_ENDED,
    BEGIN_SEEN, // a "begin" line while continuing
    END,
    BAD_LINE,
    WRITE_ERROR,
};

UudState state = SEARCHING;
int chtbl[256];
char blank = ' ';
bool Xflag = false;
// Counted from 0, as in "begin part xx"; 0 also means that no "include" line has named one.
int expecting_part = 0;
// Parts numbered by their poster: the last one decoded and their count,
// and the one given for the next article.
int numbered_part = 0, numbered_total = 0;
int next_part = 0, next_total = 0;
bool check = true, first = true, secnd = false;
char seqc = 'z';
long numl = 0;

// Characters in a line that holds n bytes, its count character included: 45 bytes give 4 * 15 + 1
// = 61, and 1 byte gives 5 because groups are whole.
int cdlen(int n) {
    return n == 0 ? 1 : 4 * ((n + 2) / 3) + 1;
}

void default_table() {
    for (int& v : chtbl)
        v = -1;
    for (int c = 32; c < 96; c++)
        chtbl[c] = c - 32;
    chtbl[static_cast<int>('`')] = chtbl[static_cast<int>(' ')];
    chtbl[static_cast<int>('~')] = chtbl[static_cast<int>('^')];
    blank = ' ';
}

void chop(char* line) {
    size_t n = strlen(line);
    if (n && line[n - 1] == '\n') line[--n] = '\0';
}

// Letters a-z in base 26 (aa is 0); -1 when there are none.
int part_number(const char* p) {
    if (!islower(static_cast<unsigned char>(*p))) return -1;
    int n = 0;
    for (; islower(static_cast<unsigned char>(*p)) && n < 100000; p++)
        n = n * 26 + (*p - 'a');
    return n;
}

// The part named by "begin part xx"; -1 when the line is no such line.
int begin_part(const char* line) {
    if (strncmp(line, "begin ", 6)) return -1;
    const char* p = line + 6;
    while (*p == ' ')
        p++;
    if (strncmp(p, "part ", 5)) return -1;
    return part_number(p + 5);
}

UudState decode_line(char* line) {
    static char fail[] = "x";
    // When the "begin" line had an 'X' in front, the data lines need it too. One without it is
    // replaced by "x", which the default table does not hold, so it is no data.
    if (Xflag) line = *line == 'X' ? line + 1 : fail;
    chop(line);
    if (!*line) return state;
    bool cont = state == CONTINUING;
    // "end" ends the file even when a translation table makes 'e' a count.
    if (!cont && !strcmp(line, "end")) return END;
    int n = chtbl[static_cast<unsigned char>(*line)];
    // The first character is the byte count. "begin" and "include" start with lower-case letters,
    // which the default table lacks, so they are recognised here.
    if (n < 0) {
        if (cont) return strncmp(line, "begin ", 6) ? CONTINUING : BEGIN_SEEN;
        if (!strcmp(line, "end")) return END;
        if (!strncmp(line, "include ", 8)) {
            // "x.uab" names part 0 * 26 + 1 = 1, the number that "begin part ab" must give when
            // the next part comes.
            const char* u = strstr(line + 8, ".u");
            if (u && islower(static_cast<unsigned char>(u[2])) &&
                islower(static_cast<unsigned char>(u[3])))
                expecting_part = (u[2] - 'a') * 26 + (u[3] - 'a');
            return state;
        }
        return PART_ENDED;
    }
    if (n == 0) return state;
    int want = cdlen(n);
    int len = static_cast<int>(strlen(line));
    // Dashes are counted before padding, so a signature's "-- " is no data.
    int dashes = 0;
    for (int i = 0; i < len; i++)
        dashes += line[i] == '-';
    bool dashed = dashes * 100 >= 34 * len;
    char padded[1100];
    // Blanks at the end of a line may have been lost on the way, so a short line is filled with
    // the character of value 0. want is at most 85, for 63 bytes.
    if (len < want) {
        memcpy(padded, line, len);
        memset(padded + len, blank, want - len);
        padded[want] = '\0';
        line = padded;
        len = want;
    }
    bool length_ok = len == want || len == want + 1 || (*line == 'M' && len <= want + 5);
    if (!length_ok || !strncmp(line, "BEGIN", 5) || !strncmp(line, "END", 3))
        return cont ? CONTINUING : PART_ENDED;
    for (int i = 1; i < want; i++)
        if (chtbl[static_cast<unsigned char>(line[i])] < 0) return cont ? CONTINUING : BAD_LINE;
    if (dashed) return cont ? CONTINUING : PART_ENDED;
    // The character after the data may be a sequence letter. 'z', 'y', 'x' is a sequence, which
    // goes from 'a' back to 'z' and shows up a lost line. 'z' on both of the first two lines is
    // none and ends the check, as does a first line without 'z'.
    if (check) {
        char c = len > want ? line[want] : '\0';
        if (first) {
            first = false;
            secnd = true;
            check = c == 'z';
            seqc = 'y';
        } else if (secnd && c == 'z') {
            check = false;
        } else {
            secnd = false;
            if (c != seqc) return cont ? CONTINUING : BAD_LINE;
            seqc = c == 'a' ? 'z' : static_cast<char>(c - 1);
        }
    }
    unsigned char out[256];
    int got = 0;
    // Four 6-bit values make three bytes: 16, 54, 5, 52 give 67, 97, 116. The casts drop the high
    // bits, and the tests of got keep the filler of a last group out of the file.
    for (int i = 1; got < n; i += 4) {
        int v[4];
        for (int k = 0; k < 4; k++)
            v[k] = chtbl[static_cast<unsigned char>(line[i + k])];
        out[got++] = static_cast<unsigned char>(v[0] << 2 | v[1] >> 4);
        if (got < n) out[got++] = static_cast<unsigned char>(v[1] << 4 | v[2] >> 2);
        if (got < n) out[got++] = static_cast<unsigned char>(v[2] << 6 | v[3]);
    }
    numl++;
    if (fwrite(out, 1, n, decode_fp.get()) != static_cast<size_t>(n)) {
        fputs("Error on writing decoded file\n", stdout);
        return WRITE_ERROR;
    }
    return DECODING;
}

// A "table" line: the following lines give the characters of 0, 1, 2 ...
// Returns false with a message when the table cannot be used; a "begin"
// line ending it early is left in line for the caller.
bool read_table(FILE* in, char* line, int size, bool* have_begin) {
    for (int& v : chtbl)
        v = -1;
    int next = 0;
    *have_begin = false;
    while (next < 64) {
        if (!fgets(line, size, in)) {
            fputs("EOF while in translation table.\n", stdout);
            return false;
        }
        if (!strncmp(line, "begin", 5)) {
            fputs("Incomplete translation table.\n", stdout);
            *have_begin = true;
            return true;
        }
        size_t n = strlen(line);
        while (n && isspace(static_cast<unsigned char>(line[n - 1])))
            line[--n] = '\0';
        // A character's place, counted over all the lines, is its value, so a duplicate would have
        // two. The first one also becomes the filler for short lines in decode_line.
        for (size_t i = 0; i < n && next < 64; i++) {
            unsigned char c = static_cast<unsigned char>(line[i]);
            if (chtbl[c] >= 0) {
                fputs("Duplicate char in translation table.\n", stdout);
                return false;
            }
            if (next == 0) blank = static_cast<char>(c);
            chtbl[c] = next++;
        }
    }
    return true;
}

// A line met while searching; false ends the call with -1.
bool search_line(FILE* in, char* line, int size) {
    if (!strncmp(line, "table", 5)) {
        bool have_begin;
        if (!read_table(in, line, size, &have_begin)) {
            state = FAILED;
            return false;
        }
        if (!have_begin) return true;
    }
    bool x = *line == 'X';
    if (strncmp(line + x, "begin ", 6)) return true;
    unsigned mode;
    char name[1024];
    // line + 6 serves both forms, as %o skips the blank that an 'X' in front shifts there. "begin
    // part xx" has no octal number, so sscanf fails and the line is handled below.
    if (sscanf(line + 6, "%o%1023s", &mode, name) == 2) {
        Xflag = x;
        decode_state().decode_fname = name;
        decode_state().decode_dest = reader_state().extractdest + "/" + decode_state().decode_fname;
        decode_fp.reset(create_output(decode_state().decode_fname, mode));
        if (!decode_fp) {
            printf("Cannot create file: %s\n", caret_text(decode_state().decode_dest).c_str());
            fflush(stdout);
            decode_state().decode_sleep(2);
            state = FAILED;
            return false;
        }
        printf("Decoding: %s\n", caret_text(decode_state().decode_fname).c_str());
        first = true;
        secnd = false;
        check = true;
        seqc = 'z';
        decode_state().decode_type = 0;
        state = DECODING;
        return true;
    }
    int part = begin_part(line + x);
    if (part >= 0) {
        printf("Expecting part 1; got part %d.\n", part + 1);
        state = FAILED;
        return false;
    }
    return true;
}

} // namespace

bool decode_active() {
    return decode_fp != nullptr;
}

// "Part 02 of 05" gives 2 and 5, while "part 2/5" has no "of" and is passed over. The limits on a
// and b refuse pairs such as 4 of 2 and make both values fit an int. n and m are written only on
// success.
bool part_of(const char* text, int* n, int* m) {
    for (const char* p = text; (p = strcasestr(p, "part")); p += 4) {
        const char* q = p + 4;
        while (*q == ' ')
            q++;
        if (!isdigit(static_cast<unsigned char>(*q))) continue;
        char* e;
        long a = strtol(q, &e, 10);
        while (*e == ' ')
            e++;
        if (strncasecmp(e, "of", 2) || !isspace(static_cast<unsigned char>(e[2]))) continue;
        long b = strtol(e + 3, &e, 10);
        if (a < 1 || b < a || b > 100000) continue;
        *n = static_cast<int>(a);
        *m = static_cast<int>(b);
        return true;
    }
    return false;
}

void uud_next_part(const char* subject) {
    next_part = next_total = 0;
    if (subject) part_of(subject, &next_part, &next_total);
}

void uud_start() {
    numbered_part = numbered_total = 0;
    state = SEARCHING;
    Xflag = false;
    expecting_part = 0;
    check = true;
    first = true;
    secnd = false;
    seqc = 'z';
    numl = 0;
}

// Gives up an unfinished file of either format and does nothing when none is open. A caller about
// to start another file must come here before it changes decode_dest, or the wrong path would be
// unlinked.
void decode_end() {
    if (!decode_fp) return;
    decode_fp.reset();
    printf("\n%s INCOMPLETE -- removed.\n", caret_text(decode_state().decode_dest).c_str());
    unlink(decode_state().decode_dest.c_str());
    uud_start();
}

int uudecode(FILE* in) {
    char line[1024];
    long decoded = numl;
    int part = next_part, total = next_total;
    next_part = next_total = 0;
    if (!part) {
        // Without a number from uud_next_part, the text itself is searched for one. The search
        // reads ahead and fseek goes back to the start, so the input must be seekable.
        long at = ftell(in);
        while (fgets(line, sizeof line, in) && !part_of(line, &part, &total)) {
        }
        fseek(in, at, SEEK_SET);
    }
    // A numbered part out of its place (missing, doubled or early) would
    // make a wrong file: it is refused before anything is written.
    if (part && state == CONTINUING && decode_fp && numbered_part && part != numbered_part + 1) {
        printf("Expecting part %d; got part %d.\n", numbered_part + 1, part);
        // The state stays CONTINUING and the file stays open: after part 2, part 4 is refused here
        // and part 3 can still follow.
        return -1;
    }
    if (part) {
        numbered_part = part;
        numbered_total = total;
    }
    // A file in progress keeps its table for its later parts, as it may come from a "table" line.
    if (state == SEARCHING || state == FAILED) default_table();
    // Each turn deals with the state left by the last line before it reads another, so an "end" on
    // the very last line still closes the file before the end of input leaves the loop.
    for (;;) {
        switch (state) {
        case PART_ENDED:
        case BAD_LINE:
            fputs("(Continued)\n", stdout);
            state = CONTINUING;
            return 0;
        case END:
            close_output();
            Xflag = false;
            expecting_part = 0;
            // a file whose poster counted more parts is short, not done
            if (numbered_part && numbered_part < numbered_total)
                printf("Missing part %d of %d.\n", numbered_part + 1, numbered_total);
            else
                fputs("Done.\n", stdout);
            numbered_part = numbered_total = 0;
            // The search goes on after this, so one article may hold several files.
            state = SEARCHING;
            default_table();
            break;
        case WRITE_ERROR:
            decode_fp.reset();
            uud_start();
            state = FAILED;
            decode_state().decode_sleep(2);
            return -1;
        case BEGIN_SEEN: {
            int part = begin_part(line + (Xflag && *line == 'X'));
            if (decode_fp && expecting_part && part >= 0) {
                if (part == expecting_part) {
                    state = DECODING;
                    break;
                }
                printf("Expecting part %d; got part %d.\n", expecting_part + 1, part + 1);
                if (part != 0) {
                    state = CONTINUING;
                    return -1;
                }
            }
            // Another file begins while this one still waits, so this one is removed. The line
            // already read then goes to search_line, because reading on would lose the new
            // "begin".
            decode_end();
            fflush(stdout);
            decode_state().decode_sleep(2);
            state = SEARCHING;
            default_table();
            if (!search_line(in, line, sizeof line)) return -1;
            break;
        }
        default:
            break;
        }
        if (!fgets(line, sizeof line, in)) break;
        if (state == SEARCHING || state == FAILED) {
            if (!search_line(in, line, sizeof line)) return -1;
        } else {
            state = decode_line(line);
        }
    }
    // numl grows with each line written, so got tells whether this call wrote any. A file still
    // DECODING at the end of the input waits for its next part.
    bool got = numl > decoded;
    if (got && state == DECODING) {
        fputs("(Continued)\n", stdout);
        state = CONTINUING;
        return 0;
    }
    if (got) return 0;
    if (state != FAILED) {
        fputs("Couldn't find anything to decode.\n", stdout);
        fflush(stdout);
        decode_state().decode_sleep(2);
    }
    return -1;
}

// ---- ship ----

namespace {

const char* const errors[] = {"",
                              "Invalid ship format.",
                              "This piece is out of sequence.",
                              "CRC check failed.",
                              "File already exists.",
                              "Error writing file."};

unsigned char invsafe[256];
uint32_t crctab[256];
bool fast = false;
uint32_t decb = 0;
int decn = 0;
unsigned char buf4[4];
int bcnt = 0;
uint32_t crc = 0xffffffff;
long ccnt = 0;
bool write_failed = false;
bool ship_ready = false;

int ship_error(int n) {
    printf("%s\n", errors[n]);
    return -1;
}

// The last four bytes are held back in buf4, as they are the checksum if the file ends there. A
// fifth byte pushes the oldest out to the file and into crc, so the checksum itself is neither
// written nor summed.
void put_byte(unsigned char b) {
    if (bcnt == 4) {
        unsigned char old = buf4[0];
        memmove(buf4, buf4 + 1, 3);
        bcnt = 3;
        if (putc(old, decode_fp.get()) == EOF) write_failed = true;
        crc = crctab[(crc ^ old) & 0xff] ^ (crc >> 8);
        ccnt++;
    }
    buf4[bcnt++] = b;
}

void decode_data(const char* p) {
    if (fast) {
        for (; *p; p++) {
            int v = invsafe[static_cast<unsigned char>(*p)];
            if (v > 85) continue;
            // One character carries 7 or 6 bits, low bits first: 10 stands for 10 and 30 for 72,
            // in 7 bits each, and 50 for 28 in 6. Fewer than 8 bits left over stay in decb for the
            // next line.
            if (v < 22) {
                decb |= static_cast<uint32_t>(v) << decn;
                decn += 7;
            } else if (v < 44) {
                decb |= static_cast<uint32_t>(v + 42) << decn;
                decn += 7;
            } else {
                decb |= static_cast<uint32_t>(v - 22) << decn;
                decn += 6;
            }
            while (decn >= 8) {
                put_byte(static_cast<unsigned char>(decb & 0xff));
                decb >>= 8;
                decn -= 8;
            }
        }
        return;
    }
    uint32_t value = 0, scale = 1;
    int k = 0;
    for (;; p++) {
        int v = *p ? invsafe[static_cast<unsigned char>(*p)] : -1;
        if (v > 84) continue;
        if (v >= 0) {
            value += static_cast<uint32_t>(v) * scale;
            scale *= 85;
            k++;
        }
        // Five digits, lowest first, make four bytes, low byte first: 1, 1, 0, 0, 0 is 86 and
        // gives 86, 0, 0, 0. A shorter group at the end of the text gives one byte fewer than it
        // has digits.
        if (k == 5 || (v < 0 && k >= 2)) {
            int bytes = k == 5 ? 4 : k - 1;
            for (int i = 0; i < bytes; i++)
                put_byte(static_cast<unsigned char>(value >> (8 * i)));
            value = 0;
            scale = 1;
            k = 0;
        }
        if (v < 0) return;
    }
}

// Leading characters below '!' go (but a newline stays), and so does every
// byte outside the printable range.
void clean(char* line) {
    char* p = line;
    while (*p && static_cast<unsigned char>(*p) < '!' && *p != '\n')
        p++;
    char* q = line;
    for (; *p; p++) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\n' || (c >= 32 && c <= 127)) *q++ = static_cast<char>(c);
    }
    *q = '\0';
}

// The two REST states are for lines longer than the buffer: the remainder is decoded or skipped as
// its start was, and is not taken for a "$" line of its own.
enum ShipState { LOOKING, COMMANDS, DATA, DATA_REST, SKIP_REST };

// Starts a ship file; a failure has printed its message.
bool ship_open(const char* name) {
    decode_end();
    decode_state().decode_fname = strcmp(name, "-") ? name : "unnamed";
    decode_state().decode_dest = reader_state().extractdest + "/" + decode_state().decode_fname;
    printf("Decoding: %s\n", caret_text(decode_state().decode_fname).c_str());
    struct stat st;
    if (!decode_state().overwrite && lstat(decode_state().decode_dest.c_str(), &st) == 0) {
        ship_error(4);
        return false;
    }
    decode_fp.reset(create_output(decode_state().decode_fname, 0666));
    if (!decode_fp) {
        printf("ship: %s\n", strerror(errno));
        ship_error(5);
        return false;
    }
    decode_state().decode_type = 1;
    // These start afresh with each file, but fast is left alone: the "$" line in front of the
    // "ship" line has just set it.
    crc = 0xffffffff;
    bcnt = 0;
    decb = 0;
    decn = 0;
    ccnt = 0;
    write_failed = false;
    return true;
}

int ship_end() {
    if (!decode_fp) return ship_error(1);
    // The held bytes must equal the complement of crc, low byte first; with fewer than four held
    // the check fails.
    uint32_t want = ~crc;
    bool ok = bcnt == 4;
    for (int i = 0; ok && i < 4; i++)
        ok = buf4[i] == static_cast<unsigned char>(want >> (8 * i));
    if (ok)
        fputs("CRC verified -- Done.\n", stdout);
    else
        ship_error(3);
    bool written = !write_failed && close_output();
    if (!written) return ship_error(5);
    return 0;
}

} // namespace

void decode_init() {
    // 127 is above both limits in decode_data, so a character without a value is skipped there.
    // The others get their place in safe as value, and '!' and '|' are further spellings of '{'
    // and '+'.
    memset(invsafe, 127, sizeof invsafe);
    const char* safe = "{\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ_"
                       "abcdefghijklmnopqrstuvwxyz}";
    for (int i = 0; safe[i]; i++)
        invsafe[static_cast<unsigned char>(safe[i])] = static_cast<unsigned char>(i);
    invsafe[static_cast<int>('!')] = 0;
    invsafe[static_cast<int>('|')] = invsafe[static_cast<int>('+')];
    for (uint32_t i = 0; i < 256; i++) {
        uint32_t c = i;
        for (int k = 0; k < 8; k++)
            c = c & 1 ? 0xedb88320 ^ (c >> 1) : c >> 1;
        crctab[i] = c;
    }
    ship_ready = true;
}

int unship(FILE* in) {
    if (!ship_ready) decode_init();
    ShipState st = LOOKING;
    char line[1024];
    while (fgets(line, sizeof line, in)) {
        bool whole = strchr(line, '\n') != nullptr;
        if (st == DATA_REST || st == SKIP_REST) {
            if (st == DATA_REST) decode_data(line);
            if (whole) st = st == DATA_REST ? DATA : LOOKING;
            continue;
        }
        clean(line);
        bool block = !strcmp(line, "$\n") || !strcmp(line, "$ f\n");
        if (st == LOOKING || st == DATA) {
            if (block) {
                fast = line[1] == ' ';
                st = COMMANDS;
            } else if (st == DATA) {
                decode_data(line);
                if (!whole) st = DATA_REST;
            } else if (!whole) {
                st = SKIP_REST;
            }
            continue;
        }
        if (!whole) {
            decode_end();
            return ship_error(1);
        }
        char word[1024], name[1024];
        long count;
        if (sscanf(line, "%1023s", word) != 1) continue;
        if (!strcmp(word, "ship")) {
            if (sscanf(line, "ship %1023s", name) != 1) {
                decode_end();
                return ship_error(1);
            }
            if (!ship_open(name)) return -1;
            st = DATA;
        } else if (!strcmp(word, "more")) {
            if (!decode_fp) return ship_error(1);
            st = LOOKING;
        } else if (!strcmp(word, "cont")) {
            // The offset in the line must equal the bytes decoded so far: 1000 written, 4 held and
            // one begun make 1005. A mismatch leaves an open file as it is, so the right piece can
            // still come.
            long have = ccnt + bcnt + (decn > 0);
            if (!decode_fp || sscanf(line, "cont %ld %1023s", &count, name) != 2 || count != have ||
                decode_state().decode_fname != name)
                return ship_error(2);
            st = DATA;
        } else if (!strcmp(word, "end")) {
            if (ship_end() < 0) return -1;
            st = LOOKING;
        } else {
            printf("Ignoring unsupported ship keyword: '%s'\n", caret_text(word).c_str());
        }
    }
    // A piece must close its data with a "$" line and a command such as "more" or "end"; when the
    // input stops before that, the unfinished file is removed.
    if (st == LOOKING || st == SKIP_REST) {
        if (decode_fp) fputs("(Continued)\n", stdout);
        return 0;
    }
    decode_end();
    return ship_error(1);
}

// A line of dashes or equals signs with "cut here", "tear along this line"
// and the like, and no program-looking punctuation.
bool cut_line(const char* line) {
    int dashes = 0, equals = 0, other = 0;
    for (const char* p = line; *p; p++) {
        if (*p == '-')
            dashes++;
        else if (*p == '=')
            equals++;
        else if (*p == '/') {
            if (p[1] == '*') return false;
        } else if (strchr("\"'()[]{}", *p))
            return false;
        else if (*p != '\n')
            other++;
    }
    if (dashes <= 3 && equals <= 5) return false;
    int level = 0;
    for (const char* p = line; *p;) {
        if (!isalpha(static_cast<unsigned char>(*p))) {
            p++;
            continue;
        }
        char word[80];
        size_t n = 0;
        for (; isalpha(static_cast<unsigned char>(*p)); p++)
            if (n < sizeof word - 1) word[n++] = static_cast<char>(tolower(*p));
        word[n] = '\0';
        if (level == 0) {
            if (!strcmp(word, "cut") || !strcmp(word, "snip") || !strcmp(word, "tear")) {
                level = 1;
                other -= static_cast<int>(n);
            }
        } else if (level == 1) {
            if (!strcmp(word, "this")) {
                level = 2;
                other -= 4;
            } else if (!strcmp(word, "here")) {
                other -= 4;
                // "---- cut here ----" has 8 dashes and 10 other characters; the two words take
                // away 7, so 3 remain and the line counts. With only 4 or 5 dashes the words must
                // come twice, as the 6 set below lets the second round pass.
                if ((dashes > 5 || equals > 5) && other <= 20) return true;
                dashes = 6;
                level = 0;
            }
        } else if (!strcmp(word, "line") || !strcmp(word, "here")) {
            other -= 4;
            if (other <= 20) return true;
        }
    }
    return false;
}

} // namespace vonk
