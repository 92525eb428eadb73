// The elements of AnyAgent's syntax language, shared by the parser, the
// leaf scanners and the writers.
#pragma once

#include <string>

#include "ZSLValue.h"

// A position inside the text of the current line; no line means the input
// is used up.  The text belongs to the agent's lines.
struct AnyAgentCursor {
    const std::string* line = nullptr;
    size_t pos = 0;
};

enum AnyAgentElement {
    AE_NONE,
    AE_OPTIONAL,
    AE_CONTINUE,
    AE_CHOICE,
    AE_SEQUENCE,
    AE_LIST,
    AE_TUPLE,
    AE_VAR,
    AE_NAME,
    AE_VALUE,
    AE_SKIP,
    AE_OR,
    AE_NAMED, // a lower-case name with one argument
    // The leaves, scanned by scanLeaf.
    AE_SEPARATOR,
    AE_WHITESPACE,
    AE_STRING,
    AE_NUMBER,
    AE_HEXVAL,
    AE_BOOLEAN,
    AE_FLOAT,
    AE_IP4NUMBER,
    AE_HOSTNAME,
    AE_USERNAME
};

// The element a term names, with the number of arguments it needs; AE_NONE
// for any other term.
AnyAgentElement syntaxElement(const ZSLTermRep* term);

// One leaf element at the cursor, which moves only past what it took
// (Ip4Number: also past the parts read before a failure).
ZSLValue scanLeaf(AnyAgentElement element, const ZSLTermRep* term, AnyAgentCursor& cursor,
                  bool quiet, bool tracing);

// The characters parameter of Separator and String; another kind of value
// counts as no characters.
const std::string& syntaxCharacters(const ZSLTermRep* term);

// The host name at the start of text[pos..]: its length, 0 when there is
// none (a letter, then letters, digits, "_", and "." before a letter).
size_t hostnameLength(const std::string& text, size_t pos);
// The user name at the start: a letter, then letters and digits.
size_t usernameLength(const std::string& text, size_t pos);
