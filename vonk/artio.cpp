// Opening the article's body on the server and reading it line by line.
#include "artio.h"

#include "cache.h"
#include "charsubst.h"
#include "head.h"
#include "nntp.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <strings.h>

namespace vonk {

// What the open stream holds and how to read it is shared through this state: artopen and artclose
// keep openart, nonprint turns on 'q' in art_encoding, and readart acts on that for each line.
static ArticleFileState the_article_file;
ArticleFileState& article_file_state() {
    return the_article_file;
}

FILE* artopen(art_num n) {
    // An article that is already open is rewound to its body's start instead of being fetched
    // again, so a repeated call reads from the top.
    if (n == article_file_state().openart && server_state().artfp) {
        nntp_seekart(server_state().htype_body_start);
        return server_state().artfp;
    }
    // Cleared before the transfer, so a failed fetch leaves no article recorded as open.
    article_file_state().openart = 0;
    // the transfer puts the raw header into the buffer; the header
    // reader's decoded text stays the one shown
    std::string parsed = header_state().parsed_art == n ? server_state().headbuf : std::string();
    FILE* f;
    do {
        // A leftover ETIMEDOUT or EINTR from an earlier call could otherwise make an unrelated
        // failure look worth retrying.
        errno = 0;
        f = article_file_state().artopen_full ? nntp_article(n) : nntp_body(n);
    } while (!f && (errno == ETIMEDOUT || errno == EINTR));
    if (!f) {
        if (art_ref r = ref_of_num(n)) uncache_article(r, false);
        errno = ENOENT;
        return nullptr;
    }
    article_file_state().openart = n;
    if (!parsed.empty())
        server_state().headbuf = std::move(parsed);
    else if (header_state().parsed_art != n)
        header_state().parsed_art = 0; // the transfer left n's raw header in the buffer
    nntp_seekart(server_state().htype_body_start);
    return f;
}

void artclose() {
    article_file_state().openart = 0;
}

char* readart(char* buffer, int size) {
    if (article_file_state().art_encoding != 'q' || header_state().in_header)
        return nntp_readart(buffer, size);
    char* p = buffer;
    int room = size;
    // A line ending in '=' goes on in the next one, which is read over the '=': "abc=\n" and then
    // "def\n" give "abcdef\n", with p moved on by 3 and room reduced by 3.
    for (;;) {
        if (!nntp_readart(p, room)) return nullptr;
        size_t len = strlen(p);
        // Without a line end the text may go on in the next read, so trailing blanks are kept.
        if (!len || p[len - 1] != '\n') break;
        // trailing white space before the line end is not part of the text
        len--;
        while (len && (p[len - 1] == ' ' || p[len - 1] == '\t'))
            len--;
        if (len && p[len - 1] == '=' && room - static_cast<int>(len) > 1) {
            p += len - 1;
            room -= static_cast<int>(len) - 1;
            continue;
        }
        p[len] = '\n';
        p[len + 1] = '\0';
        break;
    }
    decode_qp(buffer);
    return buffer;
}

static const char* skip_blank(const char* s) {
    while (*s == ' ' || *s == '\t')
        s++;
    return s;
}

// A bare "text" must match in full but "text/plain" only as a prefix, so "text/plain; x" is plain,
// while "text/html", an empty type and null are not.
bool notplain(const char* type) {
    if (!type) return true;
    type = skip_blank(type);
    size_t n = strlen(type);
    while (n && isspace(static_cast<unsigned char>(type[n - 1])))
        n--;
    if (n == 4 && !strncasecmp(type, "text", 4)) return false;
    if (n >= 10 && !strncasecmp(type, "text/plain", 10)) return false;
    return true;
}

bool nontext(const char* value) {
    if (*value == '\n') return false;
    value = skip_blank(value);
    const char* end = strchr(value, ';');
    if (!end) end = strchr(value, '\n');
    if (!end) end = value + strlen(value);
    std::string type(value, static_cast<size_t>(end - value));
    return notplain(type.c_str());
}

bool nonprint(const char* value) {
    value = skip_blank(value);
    // The name has to end where the word does: "7bit;" matches, "7bits" does not.
    auto word = [&](const char* w, size_t n) {
        if (strncasecmp(value, w, n)) return false;
        char c = value[n];
        return !c || isspace(static_cast<unsigned char>(c)) || c == ';' || c == '(';
    };
    if (word("7bit", 4) || word("8bit", 4) || word("binary", 6)) return false;
    if (!strncasecmp(value, "quoted-printable", 16)) {
        // Quoted-printable counts as printable because readart decodes body lines once this is
        // set.
        article_file_state().art_encoding = 'q';
        return false;
    }
    return true;
}

} // namespace vonk
