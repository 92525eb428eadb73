// Header kinds of article lines, the header buffer of the article being
// read and the line-by-line parser shared with the pager.
#pragma once

#include <ctime>
#include <string>

namespace vonk {

enum : unsigned char { HT_HIDE = 1, HT_MAGIC = 2, HT_CACHED = 4 };

enum HeaderKind {
    PAST_HEADER = 0,
    SOME_LINE = 1,
    DATE_LINE = 11,
    FROM_LINE = 15,
    LINES_LINE = 18,
    MSGID_LINE = 19,
    NGS_LINE = 22,
    REFS_LINE = 31,
    SUBJ_LINE = 35,
    XREF_LINE = 38,
    HEAD_LAST = 40,
};

struct HeaderType {
    long minpos; // -1: not present
    long maxpos;
    const char* name;
    unsigned char length;
    unsigned char flags;
};

// the header buffer is the server layer's `headbuf`
extern HeaderType htype[HEAD_LAST];

// What the parser found for the cached kinds of the article in the buffer:
// the article records take these over once they exist.
struct HeaderSink {
    // the value of a cached kind (From, Message-ID, Subject, Xref)
    void (*cached)(long art, int kind, const std::string& value) = nullptr;
    // the record already holds this kind's value
    bool (*has_cached)(long art, int kind) = nullptr;
    // the article's date, when it has none yet (0)
    void (*date)(long art, time_t when) = nullptr;
    bool (*has_date)(long art) = nullptr;
    // the end of the header: the subject and Xref defaults are set by then
    void (*ended)(long art) = nullptr;
    // the server refused the article: its record is uncached
    void (*gone)(long art) = nullptr;
};
// The header parser's place in the header it reads.  A fresh one has
// parsed nothing (head_init fills htypeix).
struct HeaderState {
    unsigned char htypeix[26] = {}; // the first htype entry of each initial letter
    int in_header = 0;      // the kind of the header line being read (0: the header is over)
    bool first_one = false; // that line is the first of its kind
    long parsed_art = 0;    // the article whose header the buffer holds
    long artpos = 0;        // where the reading has got to in the article
    // the header of `parsed_art` as the server sent it (dots and CR removed,
    // nothing decoded), "" when none: fetching that article's body writes it
    // to the article file without asking for the header again
    std::string raw_header;
    HeaderSink head_sink; // where the cached kinds go
};
HeaderState& header_state();

void head_init();
// reads the header of article n from the server ("HEAD") into `headbuf`
bool parseheader(long n);
int set_line_type(const char* name_start, const char* colon);
void start_header(long n);
// feeds one header line (with its newline) at offset `artpos`; returns
// whether the line is hidden
bool parseline(const char* line, bool hiding, bool was_hidden);
void end_header_line();
void end_header();
// the value of a kind within the buffer ("" when absent)
std::string header_value(int kind);

// One header value of article n: from the parsed header, the records, or
// the server ("XHDR", five articles at once for the kinds the records
// keep). Without `copy` at most 511 bytes, as the shared line buffer held.
std::string prefetchlines(long n, int kind, bool copy = true);
// the value as a copy, parsing the header when the records lack it
std::string fetchlines(long n, int kind);

// The named header line of the current article `art` (for %[name] and the
// other header escapes); false outside the group's range or when absent.
bool current_header(const char* name, std::string& value);

// later-table services: names and flags of kinds 1..39, the -h/-H switches
const char* header_type_name(int type);
bool header_type_hidden(int type);
void set_header_flags(const char* prefix, bool magic, bool on);

} // namespace vonk
