// Regular-expression compiler and matcher (line-editor syntax plus word
// classes, word boundaries, back references and top-level alternatives).
#include "search.h"

#include "utf8.h"
#include "util.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace vonk {

enum : unsigned char {
    STAR = 1,
    LBRA = 2,
    CHAR = 4,
    ANY = 6,
    CCL = 8,
    NCCL = 10,
    DOL = 12,
    END = 14,
    RBRA = 16,
    REF = 18,
    CIRC = 20,
    WORD = 32,
    NWORD = 34,
    WBOUND = 36,
    NWBOUND = 38,
};

// One bit for every byte value: a byte of 128 or more is its own member,
// not the ASCII character of its low seven bits.
static const int CLSIZE = 32;
static const int INITSIZE = 80;

// The matcher's: the case table of the pattern being compiled or run, where
// the text being matched starts, whether the match has given up, and the
// memo of failed tries (below).
struct MatchState {
    unsigned char trans[128] = {};        // the case table: each byte's folded form
    int folding = -1;                     // the fold trans holds (-1: not built)
    const char* FirstCharacter = nullptr; // where the text being matched starts
    bool err = false;                     // the match has given up
    char* gbr_str = nullptr;              // the text of the group getbracket gave last
    int gbr_siz = 0;                      // the room gbr_str has
    long star_steps = 0;                  // the places this match has tried
    bool memo_on = false;                 // failed tries are remembered
    bool has_ref = false;                 // the program holds a back reference
    std::vector<int> memo_row;            // program offset -> row, -1 = none yet
    std::vector<std::vector<bool>> memo;  // one row of text positions per repetition
    size_t memo_cols = 0;                 // the text positions of a row
};
static MatchState the_matcher;
static MatchState& match_state() {
    return the_matcher;
}

void case_fold(bool on) {
    if (match_state().folding == (on ? 1 : 0)) return;
    for (int i = 0; i < 128; i++)
        match_state().trans[i] = static_cast<unsigned char>(i);
    if (on)
        for (int i = 'A'; i <= 'Z'; i++)
            match_state().trans[i] = static_cast<unsigned char>(i + 'a' - 'A');
    match_state().folding = on ? 1 : 0;
}

static inline unsigned tr(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u < 128 ? match_state().trans[u] : u;
}

static inline bool isword(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
}

void search_init() {}

void init_compex(COMPEX* c) {
    *c = COMPEX{};
}

void free_compex(COMPEX* c) {
    free(c->code);
    free(c->subject_copy);
    *c = COMPEX{};
}

// Make sure `need` more bytes fit; offsets keep the caller's positions valid.
static void grow(COMPEX* c, int used, int need) {
    while (c->code_size - used <= need) {
        int old = c->code_size;
        c->code_size += INITSIZE;
        char* nc = static_cast<char*>(saferealloc(c->code, c->code_size + 4));
        for (int i = 0; i < 10 && c->alt_start[i]; i++)
            c->alt_start[i] = nc + (c->alt_start[i] - c->code);
        c->code = nc;
        memset(nc + old + 4, 0, c->code_size - old);
    }
}

static const char* fail(COMPEX* c, const char* msg) {
    c->code[0] = 0;
    c->group_count = 0;
    c->alt_start[0] = c->code;
    c->alt_start[1] = nullptr;
    return msg;
}

// The state of one compile: the write position in the code, the start of
// the last item (-1 = none), the alternatives and the open groups.
struct Compiling {
    COMPEX* c;
    bool fold;
    int ep = 0;
    int lastep = -1;
    int nalt = 0;
    int altoff[10] = {};
    int bracket[10] = {};
    int nbra = 0;
    int numbra = 0;

    void item(unsigned char op) {
        lastep = ep;
        c->code[ep++] = static_cast<char>(op);
    }
    void literal(char ch) {
        item(CHAR);
        c->code[ep++] = ch;
    }
};

// "[...]" and "[^...]"; strp is past the '['.
static const char* compile_class(Compiling& k, const char*& strp) {
    COMPEX* c = k.c;
    grow(c, k.ep, CLSIZE);
    if (*strp == '^') {
        k.item(NCCL);
        strp++;
    } else
        k.item(CCL);
    unsigned char* bits = reinterpret_cast<unsigned char*>(c->code + k.ep);
    memset(bits, 0, CLSIZE);
    k.ep += CLSIZE;
    bool first = true;
    auto setbit = [&](unsigned v) {
        bits[v >> 3] |= static_cast<unsigned char>(1 << (v & 7));
        if (k.fold && ((v >= 'a' && v <= 'z') || (v >= 'A' && v <= 'Z'))) {
            unsigned w = v ^ 32;
            bits[w >> 3] |= static_cast<unsigned char>(1 << (w & 7));
        }
    };
    for (;;) {
        if (!*strp) return fail(c, "Missing ]");
        if (*strp == ']' && !first) break;
        first = false;
        unsigned lo = static_cast<unsigned char>(*strp++);
        if (*strp == '-') {
            if (strp[1] == ']' || !strp[1]) {
                strp++;
                setbit(lo);
                continue;
            }
            unsigned hi = static_cast<unsigned char>(strp[1]);
            strp += 2;
            for (unsigned v = lo; v <= hi; v++)
                setbit(v);
            continue;
        }
        setbit(lo);
    }
    strp++; // the closing ]
    return nullptr;
}

// A backslash and the character after it.
static const char* compile_escape(Compiling& k, const char*& strp) {
    COMPEX* c = k.c;
    char n = *strp++;
    switch (n) {
    case 0:
        return fail(c, "Badly formed search string");
    case '(':
        if (k.numbra >= 9) return fail(c, "Too many parens");
        k.bracket[k.nbra++] = ++k.numbra;
        k.item(LBRA);
        c->code[k.ep++] = static_cast<char>(k.numbra);
        return nullptr;
    case ')':
        if (k.nbra <= 0) return fail(c, "Unmatched right paren");
        k.item(RBRA);
        c->code[k.ep++] = static_cast<char>(k.bracket[--k.nbra]);
        return nullptr;
    case '|':
        if (k.nbra) return fail(c, "No \\| in parens");
        if (k.nalt >= 9) return fail(c, "Badly formed search string");
        c->code[k.ep++] = END;
        k.altoff[k.nalt++] = k.ep;
        k.lastep = -1;
        return nullptr;
    case 'w':
        k.item(WORD);
        return nullptr;
    case 'W':
        k.item(NWORD);
        return nullptr;
    case 'b':
        k.item(WBOUND);
        return nullptr;
    case 'B':
        k.item(NWBOUND);
        return nullptr;
    default:
        if (n >= '0' && n <= '9') {
            k.item(REF);
            c->has_ref = 1;
            c->code[k.ep++] = static_cast<char>(n - '0');
        } else
            k.literal(n);
        return nullptr;
    }
}

// '*' repeats the last item when it can be repeated, else it is itself.
static void compile_star(Compiling& k) {
    if (k.lastep >= 0) {
        unsigned char op = static_cast<unsigned char>(k.c->code[k.lastep]);
        if (op != LBRA && op != RBRA && op != CIRC && !(op & STAR) && op <= NWORD) {
            k.c->code[k.lastep] |= STAR;
            return;
        }
    }
    k.literal('*');
}

const char* compile(COMPEX* c, const char* strp, bool RE, bool fold) {
    c->fold = fold;
    case_fold(fold);
    if (!c->code) {
        c->code_size = INITSIZE;
        c->code = static_cast<char*>(safemalloc(c->code_size + 4));
        c->code[0] = 0;
    }
    if (!*strp) {
        if (c->code[0]) return nullptr;
        return "Null search string";
    }
    for (int i = 0; i < 10; i++)
        c->group_start[i] = c->group_end[i] = nullptr;
    c->has_ref = 0;
    Compiling k{c, fold};
    k.altoff[k.nalt++] = 0;
    c->alt_start[0] = c->code;
    for (;;) {
        grow(c, k.ep, 4);
        char ch = *strp++;
        if (!ch) break;
        if (!RE) {
            k.literal(ch);
            continue;
        }
        const char* msg = nullptr;
        switch (ch) {
        case '.':
            k.item(ANY);
            break;
        case '*':
            compile_star(k);
            break;
        case '^':
            // only at the start of an alternative: the pattern's first
            // character or right after \| (an escaped backslash before a
            // literal '|' is not an alternative)
            if (k.ep == k.altoff[k.nalt - 1])
                k.item(CIRC);
            else
                k.literal(ch);
            break;
        case '$':
            if (!*strp || (strp[0] == '\\' && strp[1] == '|'))
                k.item(DOL);
            else
                k.literal(ch);
            break;
        case '[':
            msg = compile_class(k, strp);
            break;
        case '\\':
            msg = compile_escape(k, strp);
            break;
        default:
            k.literal(ch);
            break;
        }
        if (msg) return msg;
    }
    if (k.nbra) return fail(c, "Unbalanced parens");
    c->code[k.ep++] = END;
    for (int i = 0; i < k.nalt; i++)
        c->alt_start[i] = c->code + k.altoff[i];
    c->alt_start[k.nalt] = nullptr;
    c->group_count = static_cast<signed char>(k.numbra);
    return nullptr;
}

static inline bool inclass(const char* bits, char ch) {
    unsigned v = static_cast<unsigned char>(ch);
    return (static_cast<unsigned char>(bits[v >> 3]) >> (v & 7)) & 1;
}

static bool advance(COMPEX* c, const char* lp, const char* ep);

// Backtracking over several repetitions can try the same rest of the program
// at the same place in the text again and again, which grows exponentially
// with the number of repetitions.  Once a match has tried many places, every
// failed (program position, text position) pair is remembered: without back
// references the outcome depends on nothing else, so each pair is tried at
// most once and the match stays polynomial.  Patterns with back references
// depend on what the groups hold; they get a step budget instead, after
// which the text counts as not matching.
static const long MEMO_AFTER = 4096;
static const long REF_BUDGET = 4000000;

static void start_memo(COMPEX* c) {
    match_state().memo_cols = strlen(match_state().FirstCharacter) + 1;
    match_state().memo_row.assign(static_cast<size_t>(c->code_size + 4), -1);
    match_state().memo.clear();
    match_state().memo_on = true;
}

static std::vector<bool>& memo_for(COMPEX* c, const char* ep) {
    int& r = match_state().memo_row[static_cast<size_t>(ep - c->code)];
    if (r < 0) {
        r = static_cast<int>(match_state().memo.size());
        match_state().memo.emplace_back(match_state().memo_cols, false);
    }
    return match_state().memo[static_cast<size_t>(r)];
}

// Greedy repetition: try the rest of the program from the longest run down.
static bool star(COMPEX* c, const char* curlp, const char* lp, const char* ep, int step) {
    for (;;) {
        if (++match_state().star_steps > MEMO_AFTER && !match_state().memo_on &&
            !match_state().has_ref)
            start_memo(c);
        if (match_state().has_ref && match_state().star_steps > REF_BUDGET) {
            match_state().err = true;
            return false;
        }
        std::vector<bool>* row = match_state().memo_on ? &memo_for(c, ep) : nullptr;
        size_t at = static_cast<size_t>(lp - match_state().FirstCharacter);
        if (!row || !(*row)[at]) {
            if (advance(c, lp, ep)) return true;
            if (match_state().err) return false;
            if (match_state().memo_on) memo_for(c, ep)[at] = true;
        }
        if (lp <= curlp) return false;
        lp -= step;
        if (lp < curlp) return false;
    }
}

// '.' takes one character as the user sees it: on a UTF-8 terminal a whole
// UTF-8 character (headers are shown in UTF-8 there), else a byte.
static size_t any_len(const char* lp) {
    if (static_cast<unsigned char>(*lp) < 0x80 || !utf8_display()) return 1;
    size_t n = utf8_char_len(std::string(lp, strnlen(lp, 4)), 0);
    return n ? n : 1;
}

// At the end of the subject the items that consume a character fail; the
// others are evaluated, so an empty group or reference at the end matches
// and a boundary does not end the match with pattern left over.
enum class AtEnd { match, fail, evaluate };

static AtEnd at_end(unsigned char k) {
    switch (k) {
    case END:
    case DOL:
        return AtEnd::match;
    case CIRC:
    case RBRA:
    case LBRA:
    case REF:
    case WBOUND:
    case NWBOUND:
        return AtEnd::evaluate;
    default:
        return AtEnd::fail;
    }
}

// the group a reference names, or null (with the error set) when it has
// not been matched
static const char* ref_group(COMPEX* c, int n, long& len) {
    if (!c->group_start[n] || !c->group_end[n]) {
        fputs("bad braces\n", stdout);
        match_state().err = true;
        return nullptr;
    }
    len = c->group_end[n] - c->group_start[n];
    return c->group_start[n];
}

// A repeated item: the longest run of it, then the rest of the program
// from the end of the run back.
static bool advance_star(COMPEX* c, unsigned char k, const char* lp, const char* ep) {
    const char* curlp = lp;
    switch (k) {
    case CHAR | STAR: {
        unsigned want = tr(*ep++);
        while (*lp && tr(*lp) == want)
            lp++;
        return star(c, curlp, lp, ep, 1);
    }
    case ANY | STAR:
        while (*lp && *lp != '\n')
            lp++;
        return star(c, curlp, lp, ep, 1);
    case CCL | STAR:
    case NCCL | STAR: {
        bool neg = k == (NCCL | STAR);
        while (*lp && inclass(ep, *lp) != neg)
            lp++;
        ep += CLSIZE;
        return star(c, curlp, lp, ep, 1);
    }
    case WORD | STAR:
    case NWORD | STAR: {
        bool want = k == (WORD | STAR);
        while (*lp && isword(*lp) == want)
            lp++;
        return star(c, curlp, lp, ep, 1);
    }
    case REF | STAR: {
        int n = *ep++; // NOLINT(bugprone-signed-char-misuse): a group number
        long len = 0;
        const char* g = ref_group(c, n, len);
        if (!g) return false;
        if (len <= 0) return advance(c, lp, ep);
        while (strncmp(g, lp, len) == 0)
            lp += len;
        return star(c, curlp, lp, ep, static_cast<int>(len));
    }
    default:
        fputs("Badly compiled pattern\n", stdout);
        match_state().err = true;
        return false;
    }
}

static bool advance(COMPEX* c, const char* lp, const char* ep) {
    for (;;) {
        unsigned char k = static_cast<unsigned char>(*ep);
        if (!*lp && !(k & STAR)) {
            AtEnd e = at_end(k);
            if (e != AtEnd::evaluate) return e == AtEnd::match;
        }
        ep++;
        switch (k) {
        case CHAR:
            if (tr(*ep++) != tr(*lp++)) return false;
            continue;
        case ANY:
            if (*lp == '\n') return false;
            lp += any_len(lp);
            continue;
        case CCL:
            if (!inclass(ep, *lp++)) return false;
            ep += CLSIZE;
            continue;
        case NCCL:
            if (inclass(ep, *lp++)) return false;
            ep += CLSIZE;
            continue;
        case DOL:
            if (*lp && *lp != '\n') return false;
            continue;
        case END:
            return true;
        case CIRC:
            if (lp != match_state().FirstCharacter && lp[-1] != '\n') return false;
            continue;
        case LBRA:
            // NOLINTNEXTLINE(bugprone-signed-char-misuse): group numbers are below 10
            c->group_start[static_cast<int>(*ep++)] = const_cast<char*>(lp);
            continue;
        case RBRA: {
            int n = *ep++; // NOLINT(bugprone-signed-char-misuse): a group number
            c->group_end[n] = const_cast<char*>(lp);
            c->group_end[0] = const_cast<char*>(lp);
            c->group_start[0] = c->group_start[n];
            continue;
        }
        case REF: {
            int n = *ep++; // NOLINT(bugprone-signed-char-misuse): a group number
            long len = 0;
            const char* g = ref_group(c, n, len);
            if (!g) return false;
            if (len > 0) {
                if (strncmp(g, lp, len) != 0) return false;
                lp += len;
            }
            continue;
        }
        case WORD:
            if (!isword(*lp++)) return false;
            continue;
        case NWORD:
            if (isword(*lp++)) return false;
            continue;
        case WBOUND:
        case NWBOUND: {
            bool prev = lp != match_state().FirstCharacter && isword(lp[-1]);
            bool cur = *lp && isword(*lp);
            if ((prev != cur) != (k == WBOUND)) return false;
            continue;
        }
        default:
            return advance_star(c, k, lp, ep);
        }
    }
}

char* execute(COMPEX* c, const char* addr) {
    if (!addr || !c->code) return nullptr;
    const char* p = addr;
    if (c->group_count) {
        for (int i = 0; i <= c->group_count; i++)
            c->group_start[i] = c->group_end[i] = nullptr;
        free(c->subject_copy);
        c->subject_copy = savestr(addr);
        p = c->subject_copy;
    }
    case_fold(c->fold);
    match_state().FirstCharacter = p;
    match_state().err = false;
    match_state().star_steps = 0;
    match_state().memo_on = false;
    match_state().has_ref = c->has_ref;
    char* result = nullptr;
    if (!c->alt_start[1] && static_cast<unsigned char>(c->code[0]) == CHAR) {
        unsigned first = tr(c->code[1]);
        for (; *p; p++) {
            if (tr(*p) != first) continue;
            if (advance(c, p, c->code)) {
                result = const_cast<char*>(p);
                break;
            }
            if (match_state().err) break;
        }
    } else {
        do {
            for (int i = 0; i < 10 && c->alt_start[i]; i++) {
                if (advance(c, p, c->alt_start[i])) {
                    result = const_cast<char*>(p);
                    break;
                }
                if (match_state().err) break;
            }
            if (result || match_state().err) break;
        } while (*p && *++p);
    }
    match_state().err = false;
    return result;
}

char* getbracket(COMPEX* c, int n) {
    if (!c->group_count) return nullptr;
    if (match_state().gbr_siz < 1) {
        match_state().gbr_siz = 64;
        match_state().gbr_str = static_cast<char*>(safemalloc(match_state().gbr_siz));
    }
    match_state().gbr_str[0] = '\0';
    if (n < 0 || n > 9 || n > c->group_count || !c->group_start[n] || !c->group_end[n])
        return match_state().gbr_str;
    long len = c->group_end[n] - c->group_start[n];
    if (len < 0) return match_state().gbr_str;
    growstr(&match_state().gbr_str, &match_state().gbr_siz, static_cast<int>(len + 1));
    memcpy(match_state().gbr_str, c->group_start[n], len);
    match_state().gbr_str[len] = '\0';
    return match_state().gbr_str;
}

} // namespace vonk
