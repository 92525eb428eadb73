// AnyAgent's parser: a recursive descent over the syntax description, one
// line at a time with a cursor inside the current line.
#include <cctype>

#include "AnyAgent.h"
#include "Z2Log.h"

namespace {
const char* const component = "anyagent";
const std::string emptyLine;

// The cast is unchecked, so the value must already have passed isTerm(), which parseData tests
// before it calls this.
const ZSLTermRep* asTerm(const ZSLValue& v) {
    return static_cast<const ZSLTermRep*>(v.rep());
}

// Where the parse stands, to tell whether a step took any input.
struct Position {
    int linePos;
    // Compared by address, not by text: two lines with equal contents still count as different
    // places.
    const std::string* line;
    size_t pos;
    bool operator==(const Position&) const = default;
};
} // namespace

std::string AnyAgent::restOfLine(const AnyAgentCursor& cursor) const {
    if (!cursor.line) return std::string();
    return cursor.line->substr(cursor.pos);
}

ZSLValue AnyAgent::parseSource() {
    tracing = anyAgentTracing();
    nameStack.clear();
    valueStack.clear();
    readLine = -1;
    readPos = 0;
    AnyAgentCursor cursor;
    // A cursor at the end of an empty line makes the first parseData fetch a real line.
    cursor.line = &emptyLine;
    ZSLValue result = parseData(cursor, syntax, false);
    unreadLine = firstUnreadLine();
    return result;
}

void AnyAgent::noteRead(const AnyAgentCursor& cursor) {
    if (linePos < readLine || (linePos == readLine && cursor.pos <= readPos)) return;
    readLine = linePos;
    readPos = cursor.pos;
}

// Lines the parse never took would be lost by writing its value back over
// the file: blank lines no rule matched, a line cut into pieces, a NUL the
// scanners stop at.  Blanks after the last thing read and comment lines
// are no loss.
int AnyAgent::firstUnreadLine() const {
    auto text = [&](int i) -> const std::string* {
        const ZSLValue& line = lines->at(i);
        return line->isString() ? &static_cast<ZSLStringRep*>(line.rep())->value() : nullptr;
    };
    if (lines.isNull()) return -1;
    for (int i = 0; i < lines->size(); ++i) {
        const std::string* t = text(i);
        if (!t || isComment(*t)) continue;
        // Tested before the skip of earlier lines, so a NUL is reported even in a line the parse
        // has passed.
        if (t->find('\0') != std::string::npos) return i;
        if (i < readLine) continue;
        size_t from = i == readLine ? readPos : 0;
        if (t->find_first_not_of(" \t\r\n", from) != std::string::npos) return i;
        if (i > readLine && !t->empty()) return i;
    }
    return -1;
}

// Just the first byte counts, so a comment character after leading blanks makes an ordinary line.
bool AnyAgent::isComment(const std::string& text) const {
    return !text.empty() && commentChars.find(text[0]) != std::string::npos;
}

// The pointer leads into a string held by lines, so it is good only while lines keeps that string.
// A blank line that has its line feed is not empty and is returned, so the syntax has to match it.
const std::string* AnyAgent::getLine() {
    if (lines.isNull()) return nullptr;
    for (;;) {
        ++linePos;
        if (linePos >= lines->size()) {
            if (tracing) logMessage(0, component, 56, "getLine eof");
            return nullptr;
        }
        const ZSLValue& line = lines->at(linePos);
        // Lines are strings: the agent keeps no other kind there.
        if (!line->isString()) continue;
        const std::string& text = static_cast<ZSLStringRep*>(line.rep())->value();
        if (isComment(text)) continue;
        if (tracing) logMessage(0, component, 57, "getLine (%s)", text.c_str());
        if (text.empty()) continue;
        return &text;
    }
}

// Callers tell three results apart: Null is a failure, Void a success without a value, and
// anything else is the value read.
ZSLValue AnyAgent::parseData(AnyAgentCursor& cursor, const ZSLValue& description, bool quiet) {
    // The step to the next line is put off until something is to be parsed, and then happens
    // whatever the description is.
    if (!cursor.line || cursor.pos >= cursor.line->size()) {
        cursor.line = getLine();
        cursor.pos = 0;
    }
    // Once the lines run out every description fails, Optional included, because this comes before
    // the element is looked at. That also ends a List or a repeating Tuple.
    if (!cursor.line || description.isNull()) return ZSLValue(ZSLNull());
    if (tracing)
        logMessage(0, component, 72, "parseData %s('%s',[%s])", quiet ? "?" : "!",
                   restOfLine(cursor).c_str(), description.toString().c_str());
    if (description->isString()) {
        if (tracing) logMessage(0, component, 76, "ZT_STRING");
        const std::string& literal = static_cast<ZSLStringRep*>(description.rep())->value();
        // A mismatch leaves the cursor alone. In quiet mode it answers Void, which counts as
        // success, so a Sequence carries on past a missing literal.
        if (cursor.line->compare(cursor.pos, literal.size(), literal) != 0 ||
            cursor.line->size() - cursor.pos < literal.size())
            return quiet ? ZSLValue(ZSLVoid()) : ZSLValue(ZSLNull());
        cursor.pos += literal.size();
        // An empty literal matches anywhere but takes nothing, so there is no progress to note.
        if (!literal.empty()) noteRead(cursor);
        return description;
    }
    if (!description->isTerm()) {
        logMessage(3, component, 107, "parseData: unknown syntax %s",
                   description.toString().c_str());
        return ZSLValue(ZSLNull());
    }
    const ZSLTermRep* term = asTerm(description);
    if (tracing) logMessage(0, component, 73, "ZT_TERM (%s)", term->name().c_str());
    AnyAgentElement element = syntaxElement(term);
    // A named element is one only inside a Tuple.
    if (element == AE_NONE || (element == AE_NAMED && nameStack.empty())) {
        logMessage(3, component, 106, "parseData: unknown term '%s'", term->name().c_str());
        // Void rather than Null: the enclosing element goes on as if the unknown term had matched,
        // whereas a description that is neither string nor term fails.
        return ZSLVoid();
    }
    return parseElement(element, term, cursor, quiet);
}

ZSLValue AnyAgent::parseElement(AnyAgentElement element, const ZSLTermRep* term,
                                AnyAgentCursor& cursor, bool quiet) {
    switch (element) {
    case AE_OPTIONAL: {
        auto mark = readMark();
        // The cursor stays where a failed attempt left it. Only the read mark goes back, so that
        // text the attempt took is not counted as read.
        ZSLValue r = parseData(cursor, term->at(0), true);
        if (!r.isNull()) return r;
        restoreReadMark(mark);
        return ZSLVoid();
    }
    case AE_CONTINUE: {
        ZSLValue r = parseData(cursor, term->at(0), false);
        // One flag shared with parseTuple, which looks at it after its last element and then
        // starts another pass.
        if (!r.isNull()) continueMark = true;
        return r;
    }
    case AE_CHOICE:
        return parseChoice(cursor, term, quiet);
    case AE_SEQUENCE:
        return parseSequence(cursor, term, quiet);
    case AE_LIST:
        return parseList(cursor, term, quiet);
    case AE_TUPLE:
        return parseTuple(cursor, term, quiet);
    case AE_VAR:
        // Arguments are parsed in order up to the first failure, and the answer is Void either
        // way. Results reach the enclosing Tuple through Name, Value or named elements inside,
        // which fill its stacks.
        for (int i = 0; i < term->size(); ++i)
            if (parseData(cursor, term->at(i), quiet).isNull()) break;
        return ZSLVoid();
    case AE_NAME: {
        if (!readOnly) {
            logMessage(3, component, 105, "'Name' not allowed for writable agents");
            return ZSLValue(ZSLNull());
        }
        ZSLValue r = parseData(cursor, term->at(0), false);
        // Outside a Tuple there is no entry to fill, and the value is just returned.
        if (!r.isNull() && !nameStack.empty()) {
            nameStack.back() =
                r->isString() ? static_cast<ZSLStringRep*>(r.rep())->value() : r.toString();
            if (tracing) logMessage(0, component, 74, "Name: %s", nameStack.back().c_str());
        }
        return r;
    }
    case AE_VALUE: {
        ZSLValue r = parseData(cursor, term->at(0), false);
        if (!r.isNull() && !valueStack.empty()) valueStack.back() = r;
        return r;
    }
    case AE_NAMED: {
        // parseData lets a named element through only while a Tuple is open, so both stacks have a
        // top entry here.
        nameStack.back() = term->name();
        ZSLValue r = parseData(cursor, term->at(0), quiet);
        // The argument may have opened and closed tuples of its own.
        valueStack.back() = r;
        return r;
    }
    case AE_SKIP:
        return ZSLVoid();
    case AE_OR: {
        // Only the place in the current line comes back; lines fetched by
        // the first branch stay fetched.
        AnyAgentCursor copy = cursor;
        auto mark = readMark();
        // Not quiet, whatever the caller asked: a missing literal would otherwise give Void and
        // the second branch would not be tried.
        ZSLValue r = parseData(copy, term->at(0), false);
        if (!r.isNull()) {
            cursor = copy;
            return r;
        }
        restoreReadMark(mark);
        return parseData(cursor, term->at(1), quiet);
    }
    default: {
        size_t from = cursor.pos;
        ZSLValue r = scanLeaf(element, term, cursor, quiet, tracing);
        // Only text that gave a value is noted. An Ip4Number failing on "10.x" has moved past
        // "10." but answers Void, so those bytes are not noted.
        if (!r.isNull() && !r->isVoid() && cursor.pos > from) noteRead(cursor);
        return r;
    }
    }
}

ZSLValue AnyAgent::parseChoice(AnyAgentCursor& cursor, const ZSLTermRep* term, bool quiet) {
    if (!cursor.line) return ZSLValue(ZSLNull());
    if (tracing)
        logMessage(0, component, 58, "parseChoice ('%s',[%s])", restOfLine(cursor).c_str(),
                   term->toString().c_str());
    for (int i = 0; i < term->size(); ++i) {
        const ZSLValue& alternative = term->at(i);
        if (alternative.isNull()) {
            logMessage(3, component, 101, "Bad element in Choice()");
            return ZSLValue(ZSLNull());
        }
        if (!alternative->isList()) {
            logMessage(3, component, 102, "Choice element must be list");
            return ZSLValue(ZSLNull());
        }
        const ZSLListRep* entries = static_cast<const ZSLListRep*>(alternative.rep());
        if (entries->size() < 1 || entries->size() > 2) {
            logMessage(3, component, 103, "Choice element list must have 1 or 2 entries");
            return ZSLValue(ZSLNull());
        }
        if (tracing) logMessage(0, component, 59, "choice (%d)", i);
        auto mark = readMark();
        // The first entry is the test for its alternative. It is not quiet, since Void for a
        // missing literal would select the alternative.
        ZSLValue r = parseData(cursor, entries->at(0), false);
        if (r.isNull()) {
            restoreReadMark(mark);
            continue;
        }
        if (tracing) logMessage(0, component, 60, "choice (%d) match", i);
        if (entries->size() == 1) return r;
        // The choice is now settled: the test's value is dropped, and a failure here does not lead
        // to the later alternatives.
        return parseData(cursor, entries->at(1), quiet);
    }
    return ZSLValue(ZSLNull());
}

// The value is that of the last element: Sequence("a=", Number) on "a=5" gives 5. The values
// before it are dropped unless a Name, Value or named element stored them for a Tuple.
ZSLValue AnyAgent::parseSequence(AnyAgentCursor& cursor, const ZSLTermRep* term, bool quiet) {
    if (tracing)
        logMessage(0, component, 61, "parseSequence ('%s',[%s])", restOfLine(cursor).c_str(),
                   term->toString().c_str());
    ZSLValue r{ZSLNull()};
    for (int i = 0; i < term->size(); ++i) {
        r = parseData(cursor, term->at(i), quiet);
        if (r.isNull()) return r;
    }
    return r;
}

// Does not fail: with no first element the list is empty. List(Number, ",") on "1,2\n" takes 1,
// the comma and 2, then stops at the line feed with 1 and 2 in the list.
ZSLValue AnyAgent::parseList(AnyAgentCursor& cursor, const ZSLTermRep* term, bool quiet) {
    if (tracing)
        logMessage(0, component, 62, "parseList ('%s',[%s])", restOfLine(cursor).c_str(),
                   term->toString().c_str());
    ZSLList list;
    for (bool first = true;; first = false) {
        Position before{linePos, cursor.line, cursor.pos};
        // An element that fails partway is not in the list: what it took is
        // unread, and a write of the list would lose it.
        auto mark = readMark();
        // Only the first element follows the caller's quiet. Later ones must fail on a missing
        // literal, or the list would not end there.
        ZSLValue r = parseData(cursor, term->at(0), first ? quiet : false);
        if (r.isNull()) {
            restoreReadMark(mark);
            break;
        }
        if (!r->isVoid()) list->add(r);
        if (tracing) logMessage(0, component, 63, "vl (%s)", r.toString().c_str());
        mark = readMark();
        if (parseData(cursor, term->at(1), false).isNull()) {
            restoreReadMark(mark);
            break;
        }
        // An element and a separator that both take nothing would repeat
        // for ever.
        if (Position{linePos, cursor.line, cursor.pos} == before) break;
    }
    if (tracing) logMessage(0, component, 64, "list (%s)", list.toString().c_str());
    return list;
}

// Collects name and value pairs from its elements into one map. The two stacks get one entry per
// open Tuple, so nested ones do not mix, and each way out must pop both.
ZSLValue AnyAgent::parseTuple(AnyAgentCursor& cursor, const ZSLTermRep* term, bool quiet) {
    nameStack.emplace_back();
    valueStack.emplace_back(ZSLNull());
    if (tracing)
        logMessage(0, component, 66, "parseTuple (%s,%s)", restOfLine(cursor).c_str(),
                   term->toString().c_str());
    ZSLMap map;
    // A mark left by an element parsed earlier would otherwise repeat this Tuple.
    continueMark = false;
    int last = term->size() - 1;
    bool q = quiet;
    Position passStart{linePos, cursor.line, cursor.pos};
    auto startMark = readMark();
    for (int i = 0; i <= last;) {
        if (parseData(cursor, term->at(i), q).isNull()) {
            // A failure in quiet mode ends the Tuple with the pairs gathered so far; otherwise the
            // whole Tuple fails and its map is dropped.
            if (q) break;
            restoreReadMark(startMark);
            nameStack.pop_back();
            valueStack.pop_back();
            return ZSLValue(ZSLNull());
        }
        if (tracing)
            logMessage(0, component, 67, "tuple name %d, value %d",
                       static_cast<int>(nameStack.size()), static_cast<int>(valueStack.size()));
        // Taken only after parseData returns, because a nested Tuple pushes onto the same stack
        // and may move its entries.
        ZSLValue& pending = valueStack.back();
        // Name and value may come from different elements, in either order. The pair is stored
        // once both are there, then cleared so that neither is used again.
        if (!nameStack.back().empty() && !pending.isNull() && !pending->isVoid()) {
            if (tracing)
                logMessage(0, component, 69, "map add %s:%s", nameStack.back().c_str(),
                           pending.toString().c_str());
            map->add(ZSLString(nameStack.back()), pending);
            nameStack.back().clear();
            pending = ZSLValue(ZSLNull());
        }
        if (continueMark && i == last) {
            continueMark = false;
            // A pass that took no input would be repeated for ever.
            Position now{linePos, cursor.line, cursor.pos};
            if (now == passStart) break;
            passStart = now;
            // The next pass adds to the same map. With Name, "=", Value and Continue("\n") on
            // "a=1\nb=2\n", the first pass stores a, the second b, and the third fails at the end
            // of input. Because q is now true, that failure keeps the map.
            i = 0;
            q = true;
        } else {
            ++i;
        }
    }
    nameStack.pop_back();
    valueStack.pop_back();
    if (tracing) logMessage(0, component, 70, "tuple (%s)", map.toString().c_str());
    return map;
}
