// Command words, codes and reply captions (see zPelCommands.h).
#include "zPelCommands.h"

#include <cstdio>
#include <cstring>

// Translates between command words, their numeric codes and the captions of numeric replies by
// searching small constant tables. Codes are positions in the word table plus firstCode, so that
// table, wordCount and the enum in the header must change together. The lookups keep no state
// apart from one static buffer for captions built on the fly.
const zPelCommands zPelCommandTab;

namespace {
const char* const words[] = {"AWAY",    "INVITE", "JOIN",   "KICK",    "LIST", "MODE",
                             "NAMES",   "NICK",   "NOTICE", "PART",    "PING", "PONG",
                             "PRIVMSG", "QUIT",   "TOPIC",  "VERSION", "WHO",  "WHOIS",
                             "WHOWAS",  "FLUSH",  "NOTE",   "LINKS",   "MAP",  nullptr};
constexpr int firstCode = 20;
constexpr int wordCount = 23;

struct Caption {
    int number;
    const char* text;
};
const Caption captions[] = {{301, "Away: "},
                            {324, "Channel Mode: "},
                            {331, ""},
                            {332, "Topic: "},
                            {333, "Channel Creator: "},
                            {341, "Inviting: "},
                            {353, "Channel Members: "},
                            {367, "Banned: "},
                            {0, ""}};
// Overwritten by each caption() call that finds no table entry, so a caller must copy the text to
// keep it.
char fallback[24];
} // namespace

int zPelCommands::code(const char* word) {
    if (!word) return -1;
    char upper[21];
    int n = 0;
    for (; n < 20 && word[n]; ++n) {
        const char c = word[n];
        // Folds ASCII letters only, independent of the locale: "join" becomes "JOIN", found at
        // index 2, code 22.
        upper[n] = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
    }
    upper[n] = 0;
    for (int i = 0; words[i]; ++i)
        if (std::strcmp(words[i], upper) == 0) return i + firstCode;
    return -1;
}

const char* zPelCommands::name(int code) {
    // The upper bound also keeps the closing null pointer of the table from being returned.
    return code >= firstCode && code < firstCode + wordCount ? words[code - firstCode] : "";
}

bool zPelCommands::is(int code, const char* word) {
    // Case counts here, unlike in code(): 22 matches "JOIN" but not "join".
    return word && std::strcmp(name(code), word) == 0;
}

const char* zPelCommands::caption(int number) {
    // Number 0 ends the table. 331 is listed with an empty caption, so it shows none, while an
    // unlisted 372 comes out as "372::".
    for (const Caption* c = captions; c->number; ++c)
        if (c->number == number) return c->text;
    std::snprintf(fallback, sizeof fallback, "%d::", number);
    return fallback;
}
