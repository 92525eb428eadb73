// Text forms and equality of lists, terms and maps over an explicit stack of
// frames instead of the process stack.
#include <string>
#include <vector>

#include "ZSLValue.h"

namespace {
// Values are walked depth first, with one frame in a vector for each composite still being worked
// on. For text, open() writes the start and chooses the layout, then zslWriteNested() alternates
// separate() and part() until close() ends the frame. zslLogText() caps that text for log entries.
// zslEqualNested() walks two values in step in the same manner, but opens only lists and terms.
struct OperatorText {
    const char* name;
    const char* text;
};
const OperatorText unaryOperators[] = {
    {"%negate", "-"}, {"%not", "!"}, {"%shallowquote", "`"}, {"%deepquote", "``"}, {"", ""}};
const OperatorText binaryOperators[] = {
    {"%plus", " + "},   {"%minus", " - "},   {"%mult", " * "}, {"%div", " / "},
    {"%equal", " == "}, {"%and", " & "},     {"%or", " | "},   {"%st", " < "},
    {"%gt", " > "},     {"%se", " <= "},     {"%ge", " >= "},  {"%neq", " != "},
    {"%logor", " || "}, {"%logand", " && "}, {"%mod", " % "},  {"", ""}};

// The empty name that ends each table stops the loop. On a null result open() goes on to the other
// forms, in the end the plain term.
const char* findOperator(const OperatorText* table, const std::string& name) {
    for (; table->name[0]; ++table)
        if (name == table->name) return table->text;
    return nullptr;
}

// How a composite's parts are laid out: the text between and after them.
enum Form { LIST, TERM, UNARY, BINARY, ASSIGN, DECLARE, DEFINE, MAP };

// next is the index of the part to write next, and the frame is finished when it reaches parts.
// rep is a plain pointer, so the value must outlive the walk.
struct TextFrame {
    const ZSLValueRep* rep;
    Form form;
    const char* op;
    size_t parts;
    size_t next;
};

bool nests(const ZSLValueRep* v) {
    ZSLValueType k = v->kind();
    return k == ZT_LIST || k == ZT_TERM || k == ZT_MAP;
}

// Writes what comes before the first part.
TextFrame open(const ZSLValueRep* v, std::string& out) {
    if (v->kind() == ZT_MAP) {
        out += "$[";
        // Each entry counts as two parts, the key at an even and the value at an odd index, so two
        // entries give parts 0 to 3.
        return {v, MAP, nullptr, 2 * static_cast<size_t>(static_cast<const ZSLMapRep*>(v)->size()),
                0};
    }
    const ZSLListRep* l = static_cast<const ZSLListRep*>(v);
    size_t args = static_cast<size_t>(l->size());
    if (v->kind() == ZT_LIST) {
        out += '[';
        return {v, LIST, nullptr, args, 0};
    }
    const ZSLTermRep* t = static_cast<const ZSLTermRep*>(v);
    const std::string& n = t->name();
    if (!n.empty() && n[0] == '%') {
        const char* op;
        // The argument count must fit as well as the name: %negate with one argument x gives
        // (-(x)), but with two it is written as a plain term.
        if (args == 1 && (op = findOperator(unaryOperators, n))) {
            out += '(';
            out += op;
            out += '(';
            return {v, UNARY, op, 1, 0};
        }
        if (args == 2 && (op = findOperator(binaryOperators, n))) {
            out += '(';
            return {v, BINARY, op, 2, 0};
        }
        // The statement forms show only the parts the parser gives them.
        if (n == "%assign" && args >= 2) return {v, ASSIGN, nullptr, 2, 0};
        if (n == "%declare" && args >= 3) return {v, DECLARE, nullptr, 3, 0};
        if (n == "%define" && args >= 2) {
            out += "define ";
            return {v, DEFINE, nullptr, 2, 0};
        }
    }
    t->symbolRep()->writeText(out);
    out += '(';
    return {v, TERM, nullptr, args, 0};
}

void separate(const TextFrame& f, size_t i, std::string& out) {
    switch (f.form) {
    case LIST:
    case TERM:
        out += ", ";
        break;
    case BINARY:
        out += f.op;
        break;
    case ASSIGN:
        out += " = (";
        break;
    case DECLARE:
        // Part 1 follows a space and part 2 an equals sign, as in T x = v.
        out += i == 1 ? " " : " = ";
        break;
    case DEFINE:
        out += ' ';
        break;
    case MAP:
        out += i % 2 ? ":" : ", ";
        break;
    case UNARY:
        break;
    }
}

void close(const TextFrame& f, std::string& out) {
    switch (f.form) {
    case LIST:
    case MAP:
        out += ']';
        break;
    case TERM:
    case BINARY:
    case ASSIGN:
        out += ')';
        break;
    case UNARY:
        out += "))";
        break;
    case DECLARE:
    case DEFINE:
        break;
    }
}

const ZSLValueRep* part(const TextFrame& f, size_t i) {
    if (f.form == MAP) {
        const ZSLMapRep* m = static_cast<const ZSLMapRep*>(f.rep);
        int pair = static_cast<int>(i / 2);
        // The map holds the key and the value; the handles may go.
        return i % 2 ? m->valueAt(pair).rep() : m->keyAt(pair).rep();
    }
    return static_cast<const ZSLListRep*>(f.rep)->at(static_cast<int>(i)).rep();
}
} // namespace

// With `length`, the walk goes on to the end and adds the length of the
// whole text there, while `out` keeps only what lies within the limit.
void zslWriteNested(const ZSLValueRep* value, std::string& out, size_t limit, size_t* length) {
    size_t start = out.size(), dropped = 0;
    std::vector<TextFrame> frames;
    frames.push_back(open(value, out));
    // Without length the walk stops once the limit is reached, and out may then exceed it by what
    // the last round wrote.
    while (!frames.empty() && (length || out.size() < limit)) {
        // Trimming in each round bounds the memory while dropped counts the bytes cut. From an
        // empty start with limit 4096, an out of 4100 drops 4; a last bracket then makes 4097, and
        // the length comes to 4097 + 4 = 4101.
        if (length && out.size() > limit) {
            dropped += out.size() - limit;
            out.resize(limit);
        }
        TextFrame& f = frames.back();
        if (f.next == f.parts) {
            close(f, out);
            frames.pop_back();
            continue;
        }
        // The index is advanced before the push below, which may move the frames and leave f
        // dangling.
        size_t i = f.next++;
        if (i > 0) separate(f, i, out);
        const ZSLValueRep* p = part(f, i);
        if (nests(p))
            frames.push_back(open(p, out));
        else
            p->writeText(out);
    }
    if (length) *length += out.size() - start + dropped;
}

std::string zslLogText(const ZSLValueRep* value) {
    constexpr size_t shown = 4096;
    if (!value) return "nil";
    std::string text;
    size_t length = 0;
    if (nests(value)) {
        zslWriteNested(value, text, shown, &length);
    } else {
        value->writeText(text);
        length = text.size();
    }
    // A text of exactly 4096 bytes is shown whole.
    if (length <= shown) return text;
    // This cut is still needed after zslWriteNested(), whose last round can end over the limit,
    // and it is the only cut for values that do not nest.
    text.resize(shown);
    return text + "... (" + std::to_string(length) + " bytes)";
}

bool zslEqualNested(const ZSLValueRep* a, const ZSLValueRep* b) {
    struct Frame {
        const ZSLListRep* x;
        const ZSLListRep* y;
        int next;
    };
    std::vector<Frame> frames;
    bool same = true;
    // Every pair of parts is compared, also after a difference: the
    // comparisons of maps, declarations and blocks log.
    auto visit = [&](const ZSLValueRep* x, const ZSLValueRep* y) {
        ZSLValueType k = x->kind();
        if (k != y->kind()) {
            same = false;
            return;
        }
        if (k != ZT_LIST && k != ZT_TERM) {
            // Maps also come this way, so their contents get no frames here. The cast is there
            // because the handle is built from a pointer to non-const.
            if (!x->equal(ZSLValue(const_cast<ZSLValueRep*>(y)))) same = false;
            return;
        }
        // A different name settles the result, yet the arguments are still visited if their number
        // agrees.
        if (k == ZT_TERM &&
            static_cast<const ZSLTermRep*>(x)->name() != static_cast<const ZSLTermRep*>(y)->name())
            same = false;
        const ZSLListRep* lx = static_cast<const ZSLListRep*>(x);
        const ZSLListRep* ly = static_cast<const ZSLListRep*>(y);
        // With different sizes the parts have no pairing, so none of them are visited.
        if (lx->size() != ly->size()) {
            same = false;
            return;
        }
        if (lx->size() > 0) frames.push_back({lx, ly, 0});
    };
    visit(a, b);
    while (!frames.empty()) {
        Frame& f = frames.back();
        if (f.next == f.x->size()) {
            frames.pop_back();
            continue;
        }
        // visit() may grow frames and invalidate f, so the index is copied and advanced first, and
        // both parts are fetched before the call begins.
        int i = f.next++;
        visit(f.x->at(i).rep(), f.y->at(i).rep());
    }
    return same;
}
