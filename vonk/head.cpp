// Header parsing: kinds by name, byte offsets of each kind's first line in
// the header buffer, and the cached values handed to the article records.
#include "head.h"

#include "cache.h"
#include "charsubst.h"
#include "cmpr.h"
#include "final.h"
#include "ngdata.h"
#include "nntp.h"
#include "parsedate.h"

#include <cctype>
#include <cstring>
#include <strings.h>

namespace vonk {

// The length is taken from sizeof less the terminating NUL, so "date" gets 4 and stays in step
// with its name. Every entry starts out absent, with minpos -1 and maxpos 0.
#define HT(name, flags)                                                                            \
    { -1, 0, name, sizeof(name) - 1, flags }
// The position in this table is the kind, so the order must agree with HeaderKind: "date" stands
// at 11, "subject" at 35. Names are in lower case because set_line_type lowers the line's name
// before comparing. Entries with the same initial must stay next to each other, since the lookup
// stops at the first entry with another initial.
HeaderType htype[HEAD_LAST] = {
    HT("BODY", 0),
    HT("unrecognized", 0),
    HT("article-i.d.", HT_HIDE),
    HT("approved", HT_HIDE),
    HT("acategory", HT_HIDE),
    HT("anpa", HT_HIDE),
    HT("codes", HT_HIDE),
    HT("content-type", HT_MAGIC),
    HT("content-transfer-encoding", HT_MAGIC),
    HT("control", 0),
    HT("distribution", 0),
    HT("date", HT_MAGIC),
    HT("date-received", 0),
    HT("expires", HT_HIDE | HT_MAGIC),
    HT("followup-to", 0),
    HT("from", HT_CACHED),
    HT("format", HT_HIDE),
    HT("keywords", 0),
    HT("lines", 0),
    HT("message-id", HT_HIDE | HT_CACHED),
    HT("nf-from", HT_HIDE),
    HT("nf-id", HT_HIDE),
    HT("newsgroups", HT_HIDE | HT_MAGIC),
    HT("nntp-posting-host", HT_HIDE),
    HT("note", 0),
    HT("organization", 0),
    HT("path", HT_HIDE),
    HT("posted", HT_HIDE),
    HT("posting-version", HT_HIDE),
    HT("priority", HT_HIDE),
    HT("reply-to", HT_HIDE),
    HT("references", HT_HIDE),
    HT("relay-version", HT_HIDE),
    HT("sender", HT_HIDE),
    HT("summary", 0),
    HT("subject", HT_MAGIC | HT_CACHED),
    HT("supersedes", 0),
    HT("slugword", HT_HIDE),
    HT("xref", HT_HIDE | HT_CACHED),
    HT("x-supersedes", HT_HIDE),
};
#undef HT

// The one parser state, shared by every caller together with htype and headbuf. Only one header
// can be held or parsed at a time.
static HeaderState the_header;
HeaderState& header_state() {
    return the_header;
}

namespace {

bool blank(char c) {
    return c == ' ' || c == '\t';
}

// offset of a kind's value within the buffer: after the name, the colon
// and the blanks
long value_start(int kind) {
    // The extra 1 steps over the colon. With "Subject: Hi" at offset 20 this gives 20 + 7 + 1 =
    // 28, and the loop then moves past the blank to 29.
    long p = htype[kind].minpos + htype[kind].length + 1;
    long end = htype[kind].maxpos;
    while (p < end && blank(server_state().headbuf[static_cast<size_t>(p)]))
        p++;
    return p;
}

// Whether the header being parsed had these lines; end_header supplies defaults for the ones it
// lacked.
bool have_subject, have_xref;

} // namespace

void head_init() {
    // Going downwards, the first entry met for a letter is its last in the table, and later ones
    // do not replace it: 'd' gets 12, from which set_line_type walks back over 11 and 10. Entries
    // 0 and 1 are left out, so a zero in htypeix means that no kind has that initial.
    for (int i = HEAD_LAST - 1; i > 1; i--) {
        int letter = htype[i].name[0] - 'a';
        if (letter >= 0 && letter < 26 && !header_state().htypeix[letter])
            header_state().htypeix[letter] = static_cast<unsigned char>(i);
    }
    server_state().headbuf.reserve(8192);
}

bool parseheader(long n) {
    // The buffer already holds this article, so nothing is asked of the server and the sink is not
    // called again.
    if (n == header_state().parsed_art) return true;
    if (n > active_state().lastart) return false;
    spin(20);
    // Cleared before the request: if the server refuses, no raw text is left over, while
    // parsed_art still names the article parsed before.
    header_state().raw_header.clear();
    if (!nntp_header(n)) {
        if (header_state().head_sink.gone) header_state().head_sink.gone(n);
        return false;
    }
    // Sets in_header to a nonzero kind, without which the loop below would not run at all.
    start_header(n);
    server_state().headbuf.clear();
    std::string raw;
    bool at_start = true, at_end = false;
    char piece[1025];
    while (header_state().in_header) {
        int whole = nntp_gets(piece, sizeof piece);
        char* p = piece;
        // A leading dot counts only at the start of a line, not in a later piece of a long one. A
        // dot alone ends the reply; before other text it is the protocol's escape and is dropped,
        // so "..x" becomes ".x".
        if (at_start && *p == '.') {
            if (whole && (!p[1] || (p[1] == '\r' && !p[2]))) {
                // the header ends without its empty line
                header_state().artpos = static_cast<long>(server_state().headbuf.size());
                server_state().headbuf += '\n';
                raw += '\n';
                // Feeding an empty line closes the last header line at artpos and sets
                // PAST_HEADER, just as a real empty line would.
                parseline("\n", false, false);
                at_end = true;
                break;
            }
            p++;
        }
        size_t cr = strlen(p);
        if (whole && cr && p[cr - 1] == '\r') p[cr - 1] = 0;
        // The raw copy is taken before decode_header, so it keeps the encoded form that headbuf
        // loses.
        raw += p;
        if (whole) raw += '\n';
        std::string line = decode_header(p);
        if (whole) line += '\n';
        // The offset must be taken before the text is appended: it is both the start of this line
        // and the end of the one before.
        header_state().artpos = static_cast<long>(server_state().headbuf.size());
        server_state().headbuf += line;
        // A line longer than the buffer arrives in several pieces. Only the first decides the
        // kind; the others just lengthen headbuf, and the next line's offset closes the whole.
        if (at_start) parseline(line.c_str(), false, false);
        at_start = whole != 0;
    }
    // the rest of the reply after the empty line is read off
    if (!at_end) {
        std::string rest;
        while (at_start && nntp_data_line(rest))
            raw += rest + '\n';
        raw += '\n';
    }
    header_state().artpos = static_cast<long>(server_state().headbuf.size());
    end_header();
    header_state().raw_header = std::move(raw);
    return true;
}

int set_line_type(const char* name_start, const char* colon) {
    size_t len = static_cast<size_t>(colon - name_start);
    // The longest name in the table has 25 characters, so a longer name can be no known kind, and
    // the limit keeps the copy within name.
    if (len >= 28) return SOME_LINE;
    char name[28];
    size_t n = 0;
    for (; n < len && name_start[n] && !isspace(static_cast<unsigned char>(name_start[n])); n++) {
        char c = name_start[n];
        name[n] = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
    }
    if (!n || name[0] < 'a' || name[0] > 'z') return SOME_LINE;
    // Sets up the index on first use. Once it is filled, 'a' has a nonzero entry, so this does not
    // run again.
    if (!header_state().htypeix[0] && !header_state().htypeix[1]) head_init();
    for (int i = header_state().htypeix[name[0] - 'a']; i > 1 && htype[i].name[0] == name[0]; i--)
        if (htype[i].length == n && !memcmp(htype[i].name, name, n)) return i;
    return SOME_LINE;
}

// Forgets all offsets of the previous article. With first_one false, the end_header_line call made
// by the first parseline has nothing to close.
void start_header(long n) {
    for (HeaderType& t : htype) {
        t.minpos = -1;
        t.maxpos = 0;
    }
    header_state().in_header = SOME_LINE;
    header_state().first_one = false;
    header_state().parsed_art = n;
    header_state().artpos = 0;
    have_subject = have_xref = false;
}

bool parseline(const char* line, bool hiding, bool was_hidden) {
    // A folded line belongs to the one before: it shares its visibility and leaves it open, so
    // maxpos will take in the continuation.
    if (blank(*line)) return was_hidden;
    // Must come before in_header changes, because it closes the previous line under its own kind.
    end_header_line();
    if (const char* colon = strchr(line, ':')) {
        header_state().in_header = set_line_type(line, colon);
        // Only the first line of a kind is recorded; a repeated one leaves the offsets and the
        // cached value alone.
        header_state().first_one = htype[header_state().in_header].minpos < 0;
        if (header_state().first_one) {
            htype[header_state().in_header].minpos = header_state().artpos;
            // The date is parsed from the line itself, since maxpos is not known yet and
            // header_value would give "". A record that already has a date keeps it.
            if (header_state().in_header == DATE_LINE && header_state().head_sink.date &&
                !(header_state().head_sink.has_date &&
                  header_state().head_sink.has_date(header_state().parsed_art)))
                header_state().head_sink.date(header_state().parsed_art, parsedate(colon + 1));
        }
        return hiding && (htype[header_state().in_header].flags & HT_HIDE);
    }
    if (*line == '\n' || !*line) {
        header_state().in_header = PAST_HEADER;
        return false;
    }
    header_state().in_header = SOME_LINE;
    header_state().first_one = htype[SOME_LINE].minpos < 0;
    if (header_state().first_one) htype[SOME_LINE].minpos = header_state().artpos;
    return hiding;
}

void end_header_line() {
    if (!header_state().first_one) return;
    header_state().first_one = false;
    HeaderType& t = htype[header_state().in_header];
    // Set before header_value is called below, which takes the end of the value from it.
    t.maxpos = header_state().artpos;
    if (!(t.flags & HT_CACHED)) return;
    // Noted even when the record already holds the value, so that end_header does not put a
    // default in its place.
    if (header_state().in_header == SUBJ_LINE) have_subject = true;
    if (header_state().in_header == XREF_LINE) have_xref = true;
    if (header_state().head_sink.has_cached &&
        header_state().head_sink.has_cached(header_state().parsed_art, header_state().in_header))
        return;
    if (header_state().head_sink.cached)
        header_state().head_sink.cached(header_state().parsed_art, header_state().in_header,
                                        header_value(header_state().in_header));
}

void end_header() {
    end_header_line();
    header_state().in_header = PAST_HEADER;
    if (header_state().head_sink.cached) {
        // Without a has_cached hook the value counts as missing and the default is delivered.
        auto missing = [](int kind) {
            return !(header_state().head_sink.has_cached &&
                     header_state().head_sink.has_cached(header_state().parsed_art, kind));
        };
        if (!have_subject && missing(SUBJ_LINE))
            header_state().head_sink.cached(header_state().parsed_art, SUBJ_LINE, "<NONE>");
        // an empty Xref records that the article has none
        if (!have_xref && missing(XREF_LINE))
            header_state().head_sink.cached(header_state().parsed_art, XREF_LINE, "");
    }
    htype[PAST_HEADER].minpos = header_state().artpos + 1;
    if (header_state().head_sink.ended) header_state().head_sink.ended(header_state().parsed_art);
}

std::string header_value(int kind) {
    if (kind < 0 || kind >= HEAD_LAST || htype[kind].minpos < 0) return "";
    long p = value_start(kind), end = htype[kind].maxpos;
    if (end > static_cast<long>(server_state().headbuf.size()))
        end = static_cast<long>(server_state().headbuf.size());
    // Drops only the final newline; those inside a folded value stay. "Subject: Hi" and its
    // newline from 20 to 32 give offsets 29 to 31, thus "Hi". A kind whose line is still open has
    // maxpos 0 and gives "".
    if (end > p && server_state().headbuf[static_cast<size_t>(end - 1)] == '\n') end--;
    return end > p
               ? server_state().headbuf.substr(static_cast<size_t>(p), static_cast<size_t>(end - p))
               : "";
}

const char* header_type_name(int type) {
    return type > 0 && type < HEAD_LAST ? htype[type].name : nullptr;
}

bool header_type_hidden(int type) {
    return type > 0 && type < HEAD_LAST && (htype[type].flags & HT_HIDE);
}

// Changes every kind whose name starts with the prefix: "date" reaches both date and
// date-received. The prefix must be in lower case, as the names are.
void set_header_flags(const char* prefix, bool magic, bool on) {
    size_t n = strlen(prefix);
    unsigned char bit = magic ? HT_MAGIC : HT_HIDE;
    for (int i = 1; i < HEAD_LAST; i++) {
        if (strncmp(htype[i].name, prefix, n)) continue;
        if (on)
            htype[i].flags |= bit;
        else
            htype[i].flags &= static_cast<unsigned char>(~bit);
    }
}

// ------------------------------------------------------- single values

std::string prefetchlines(long n, int kind, bool copy) {
    auto trimmed = [copy](std::string v) {
        if (!copy && v.size() > 511) v.resize(511);
        return v;
    };
    if (n == header_state().parsed_art) return trimmed(header_value(kind));
    std::string v;
    if (kind >= 0 && kind < HEAD_LAST && fetchcache(static_cast<art_num>(n), kind, false, v))
        return trimmed(v);
    spin(20);
    bool cached = kind > 1 && kind < HEAD_LAST && (htype[kind].flags & HT_CACHED);
    // Kinds kept in the records are asked for five at a time, up to the group's last article: from
    // 100 that is 100-104, or 100-102 when lastart is 102.
    long last = cached ? std::min<long>(n + 4, active_state().lastart) : n;
    if (last < n) last = n;
    char cmd[128];
    if (cached)
        snprintf(cmd, sizeof cmd, "XHDR %s %ld-%ld", htype[kind].name, n, last);
    else
        snprintf(cmd, sizeof cmd, "XHDR %s %ld",
                 kind > 1 && kind < HEAD_LAST ? htype[kind].name : "", n);
    nntp_command(cmd);
    if (nntp_check(false) != '2') {
        // a refusal gives no value: the header itself is read instead
        if (parseheader(n)) return trimmed(header_value(kind));
        return "";
    }
    std::string result, line;
    long next = n; // the first number of the range not yet answered
    while (nntp_data_line(line)) {
        long num = atol(line.c_str());
        // Numbers already answered, or outside the range asked for, are ignored.
        if (num < next || num > last) continue;
        size_t sp = line.find(' ');
        std::string value = sp == std::string::npos ? "" : line.substr(sp + 1);
        if (kind == SUBJ_LINE || kind == FROM_LINE) value = decode_header(value.c_str());
        // A number the server passed over has no article. If 100 and then 103 answer, 101 and 102
        // are uncached here, and 104 by the loop after the reply.
        if (cached)
            for (; next < num; next++)
                uncache_article(ref_of_num(static_cast<art_num>(next)), false);
        next = num + 1;
        // The other values of the range only fill the records; the caller gets the one for n.
        if (num == n) result = value;
        if (!cached) continue;
        art_ref r = ref_of_num(static_cast<art_num>(num));
        if (kind == SUBJ_LINE)
            set_subj_line(r, value.c_str(), static_cast<int>(value.size()));
        else
            set_cached_line(r, kind, value);
    }
    if (cached)
        for (; next <= last; next++)
            uncache_article(ref_of_num(static_cast<art_num>(next)), false);
    return trimmed(result);
}

// Searches the buffer text rather than htype, so names outside the table are found too. A header
// that is present but empty returns true with an empty value.
bool current_header(const char* name, std::string& value) {
    value.clear();
    if (reader_state().art < active_state().absfirst ||
        reader_state().art > active_state().lastart || !parseheader(reader_state().art))
        return false;
    size_t n = strlen(name);
    for (size_t at = 0; at < server_state().headbuf.size();) {
        size_t end = server_state().headbuf.find('\n', at);
        if (end == std::string::npos) end = server_state().headbuf.size();
        if (end == at) break; // the empty line ends the header
        // The length test comes first and keeps the colon lookup within this line.
        if (end - at > n && server_state().headbuf[at + n] == ':' &&
            !strncasecmp(&server_state().headbuf[at], name, n)) {
            size_t v = at + n + 1;
            while (v < end &&
                   (server_state().headbuf[v] == ' ' || server_state().headbuf[v] == '\t'))
                v++;
            // continuation lines belong to the value
            while (end + 1 < server_state().headbuf.size() &&
                   (server_state().headbuf[end + 1] == ' ' ||
                    server_state().headbuf[end + 1] == '\t')) {
                size_t next = server_state().headbuf.find('\n', end + 1);
                end = next == std::string::npos ? server_state().headbuf.size() : next;
            }
            value = server_state().headbuf.substr(v, end - v);
            return true;
        }
        at = end + 1;
    }
    return false;
}

std::string fetchlines(long n, int kind) {
    std::string v;
    if (n != header_state().parsed_art && fetchcache(static_cast<art_num>(n), kind, true, v))
        return v;
    // Tested again because the lookup above may have left article n parsed in the buffer.
    if (n == header_state().parsed_art) return header_value(kind);
    return "";
}

} // namespace vonk
