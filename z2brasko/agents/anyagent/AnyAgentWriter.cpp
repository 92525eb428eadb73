// AnyAgent's way back from a value to text: the part of the description
// that a path names, and the writers of the elements.
#include <cctype>
#include <cinttypes>
#include <cstdio>

#include "AnyAgent.h"
#include "Z2Log.h"

namespace {
// Turns a value back into text by walking a syntax description. findSyntax narrows the description
// to the part under a path; unparseData takes that part with a value, sorts out literals and
// passes terms to unparseElement, which recurses through unparseData, unparseList and
// unparseTuple. Failure and "nothing to write" share one result, the empty string, so lists and
// tuples stop at the first empty part, and tuples pass over only optional ones. findSyntax
// refreshes the tracing flag that the unparse methods here read, so their traces depend on its
// having run.
const char* const component = "anyagent";

// The cast is unchecked: isTerm() has to hold for v before the call.
const ZSLTermRep* asTerm(const ZSLValue& v) {
    return static_cast<const ZSLTermRep*>(v.rep());
}

// The cast matters because isdigit is undefined for negative char values, which bytes above 127
// can be.
bool startsWithDigit(const std::string& s) {
    return !s.empty() && isdigit(static_cast<unsigned char>(s[0]));
}

// The lower-case first letter is what tells a field such as ip(...) from an element such as
// Tuple(...). One argument at least is demanded because callers go on to take at(0).
bool isNamedTerm(const ZSLValue& v) {
    if (!v->isTerm()) return false;
    const std::string& name = asTerm(v)->name();
    return !name.empty() && islower(static_cast<unsigned char>(name[0])) && asTerm(v)->size() >= 1;
}

// The first argument of the argument of a Tuple that the path component
// names, or null when none does.
ZSLValue tupleMember(const ZSLTermRep* tuple, const std::string& c) {
    // Positions count named members only. In Tuple(ip(Ip4Number()), Whitespace(),
    // name(Hostname())) the component "1" passes ip, ignores Whitespace() and answers Hostname().
    if (startsWithDigit(c)) {
        long long n = 0;
        // Reading stops at the first character that is no digit, so "1x" counts as 1. The bound on
        // n ends a long run of digits before the multiplication can overflow.
        for (size_t i = 0; i < c.size() && isdigit(static_cast<unsigned char>(c[i])) && n < 1 << 30;
             ++i)
            n = n * 10 + (c[i] - '0');
        // The decrement stands behind the &&, so literals and separators do not use up a position.
        for (int i = 0; i < tuple->size(); ++i)
            if (isNamedTerm(tuple->at(i)) && n-- == 0) return asTerm(tuple->at(i))->at(0);
        return ZSLValue(ZSLNull());
    }
    for (int i = 0; i < tuple->size(); ++i) {
        const ZSLValue& a = tuple->at(i);
        // Unlike the search by position, this takes a term of any spelling, upper case included;
        // with duplicate names the first one wins.
        if (a->isTerm() && asTerm(a)->name() == c && asTerm(a)->size() >= 1)
            return asTerm(a)->at(0);
    }
    return ZSLValue(ZSLNull());
}

// An element that may take nothing: an Optional, or a named element that
// holds one.  Its empty text is a field left empty, not a failure.
bool isOptional(const ZSLValue& v) {
    // The recursion looks through names: x(Optional(...)) is optional because its single argument
    // is.
    if (v.isNull() || !v->isTerm()) return false;
    const ZSLTermRep* t = asTerm(v);
    if (t->name() == "Optional" && t->size() == 1) return true;
    return isNamedTerm(v) && t->size() == 1 && isOptional(t->at(0));
}

// False for a null value or one that is no map, so that Optional then goes on to the named
// element, which logs the wrong type.
bool lacksKey(const ZSLValue& map, const std::string& key) {
    return !map.isNull() && map->isMap() &&
           static_cast<ZSLMapRep*>(map.rep())->value(ZSLString(key)).isNull();
}

const std::string& stringOf(const ZSLValue& v) {
    return static_cast<ZSLStringRep*>(v.rep())->value();
}
} // namespace

// Descends one path component at a time, and a null result means that the path has no syntax. With
// List(Tuple(ip(Ip4Number()), Whitespace(), name(Hostname())), "\n") the path .0.name goes to the
// Tuple and then to Hostname().
ZSLValue AnyAgent::findSyntax(const ZSLValue& description, const ZSLPath& path) {
    tracing = anyAgentTracing();
    if (tracing)
        logMessage(0, component, 41, "findSyntax ('%s':'%s')", description.toString().c_str(),
                   path.toString().c_str());
    ZSLValue current = description;
    for (int i = 0; i < path->length() && !current.isNull(); ++i) {
        const std::string& c = path->component(i);
        // A literal has no parts, so the components left over do not change it.
        if (current->isString()) continue;
        if (!current->isTerm()) {
            current = ZSLValue(ZSLNull());
            break;
        }
        const ZSLTermRep* term = asTerm(current);
        const std::string& name = term->name();
        // NOLINTNEXTLINE(bugprone-branch-clone): a term of the name, or a tuple's member
        if (c == name && term->size() >= 1) {
            current = term->at(0);
        } else if (name == "Tuple" && term->size() >= 1) {
            ZSLValue member = tupleMember(term, c);
            // A component that names no member is passed over: the tuple stays current and the
            // next component is tried on it.
            if (!member.isNull()) current = member;
        } else if (name == "List" && term->size() >= 1 && startsWithDigit(c)) {
            // The number itself is not used, since the elements of a list share the one syntax in
            // at(0); at(1) is the separator.
            current = term->at(0);
        } else {
            logMessage(3, component, 42, "Can't find syntax for path '%s' in '%s'", c.c_str(),
                       current.toString().c_str());
            current = ZSLValue(ZSLNull());
        }
    }
    if (tracing)
        logMessage(0, component, 43, "found syntax (%s)",
                   current.isNull() ? "<nil>" : current.toString().c_str());
    return current;
}

// The value may be null, as literals and separators are written without one. Only terms reach
// unparseElement.
std::string AnyAgent::unparseData(const ZSLValue& description, const ZSLValue& value) {
    if (description.isNull()) return std::string();
    if (tracing)
        logMessage(0, component, 77, "unparseData ('%s',%s)", value.toString().c_str(),
                   description.toString().c_str());
    if (description->isString()) {
        if (tracing) {
            logMessage(0, component, 79, "ZT_STRING");
            logMessage(0, component, 54, "unparseVerbose(%s,%s)", stringOf(description).c_str(),
                       value.toString().c_str());
        }
        // The literal comes from the description alone; the value is not compared with it.
        return stringOf(description);
    }
    if (!description->isTerm()) {
        logMessage(3, component, 111, "unparseData: unknown syntax %s",
                   description.toString().c_str());
        return std::string();
    }
    const ZSLTermRep* term = asTerm(description);
    if (tracing) logMessage(0, component, 78, "ZT_TERM (%s)", term->name().c_str());
    AnyAgentElement element = syntaxElement(term);
    // A skip element gets the same answer as an unknown term. The empty text ends an enclosing
    // tuple at that place.
    if (element == AE_NONE || element == AE_SKIP) {
        logMessage(3, component, 110, "unparseData: unknown term '%s'", term->name().c_str());
        return std::string();
    }
    return unparseElement(element, term, value);
}

// element has to be the kind of term, since the cases use the arguments accordingly. The scalar
// cases answer a value of the wrong type with empty text and no message, while the list, tuple and
// named cases log one.
std::string AnyAgent::unparseElement(AnyAgentElement element, const ZSLTermRep* term,
                                     const ZSLValue& v) {
    bool isString = !v.isNull() && v->isString();
    bool isInteger = !v.isNull() && v->isInteger();
    // The 0 for other types is not written: the cases that use integer test isInteger first.
    int64_t integer = isInteger ? static_cast<ZSLIntegerRep*>(v.rep())->value() : 0;
    std::string text;
    char buffer[64];
    switch (element) {
    // The key is tested at this level because the named element inside cannot see that it stands
    // in an Optional, and would log message 109 for the missing key.
    case AE_OPTIONAL:
        // A named field that was left empty has no key: nothing to write.
        if (isNamedTerm(term->at(0)) && lacksKey(v, asTerm(term->at(0))->name()))
            return std::string();
        return unparseData(term->at(0), v);
    case AE_VALUE:
        return unparseData(term->at(0), v);
    case AE_CONTINUE:
        // Without continueMark the empty text ends an enclosing tuple here, and what was written
        // before it is kept.
        return continueMark ? unparseData(term->at(0), v) : std::string();
    case AE_CHOICE:
    case AE_OR:
    case AE_SEQUENCE:
        return std::string();
    case AE_VAR:
        for (int i = 0; i < term->size(); ++i)
            if (unparseData(term->at(i), v).empty()) break;
        return std::string();
    case AE_NAME:
        logMessage(3, component, 80, "unparse Name()");
        return std::string();
    case AE_LIST:
        return unparseList(term, v);
    case AE_TUPLE:
        return unparseTuple(term, v);
    case AE_NAMED: {
        if (v.isNull() || !v->isMap()) {
            logMessage(3, component, 108, "request for element '%s' but value not map",
                       term->name().c_str());
            return std::string();
        }
        // The syntax inside the name is applied to the member, not to the map: ip(Ip4Number())
        // with $["ip": 2130706433] writes 127.0.0.1.
        ZSLValue member = static_cast<ZSLMapRep*>(v.rep())->value(ZSLString(term->name()));
        if (member.isNull()) {
            // This covers the optional inside the name, x(Optional(...)); the optional around the
            // name is settled in its own case.
            if (isOptional(term->at(0))) return std::string();
            logMessage(3, component, 109, "No value for key '%s' in map", term->name().c_str());
            return std::string();
        }
        return unparseData(term->at(0), member);
    }
    case AE_SEPARATOR: {
        const std::string& chars = syntaxCharacters(term);
        if (chars.empty()) return std::string();
        if (tracing) logMessage(0, component, 55, "unparseSeparator (%c)", chars[0]);
        // Of several possible characters only the first is written.
        return chars.substr(0, 1);
    }
    case AE_WHITESPACE:
        // The value is not consulted, so the width of the blank space in the source is not kept.
        return " ";
    case AE_STRING: {
        if (!isString || term->size() != 1 || !term->at(0)->isString()) return std::string();
        const std::string& parameter = stringOf(term->at(0));
        // A leading '^' turns the set of allowed characters into a set of forbidden ones, and is
        // itself no member of the set.
        bool negated = !parameter.empty() && parameter[0] == '^';
        std::string chars = negated ? parameter.substr(1) : parameter;
        const std::string& s = stringOf(v);
        // end is the first character that does not fit: "^=" cuts "a=1" to "a". When all fit, end
        // is npos and substr takes the whole string, as it does for a lone "^", which forbids
        // nothing.
        size_t end = negated ? s.find_first_of(chars) : s.find_first_not_of(chars);
        text = s.substr(0, end);
        if (tracing)
            logMessage(0, component, 48, "unparseString (%s[%s],%s)", v.toString().c_str(),
                       chars.c_str(), text.c_str());
        return text;
    }
    case AE_NUMBER:
        if (!isInteger) return std::string();
        snprintf(buffer, sizeof buffer, "%" PRId64, integer);
        if (tracing)
            logMessage(0, component, 46, "unparseNumber (%s, %s)", v.toString().c_str(), buffer);
        return buffer;
    case AE_HEXVAL:
        if (!isInteger) return std::string();
        // Written without a prefix, 255 as "ff". A negative number appears in two's complement, -1
        // as sixteen f's.
        snprintf(buffer, sizeof buffer, "%" PRIx64, static_cast<uint64_t>(integer));
        if (tracing)
            logMessage(0, component, 47, "unparseHexval (%s, %s)", v.toString().c_str(), buffer);
        return buffer;
    case AE_BOOLEAN:
        if (v.isNull() || !v->isBoolean()) return std::string();
        if (tracing) logMessage(0, component, 45, "unparseBoolean (%s)", v.toString().c_str());
        // Both words are non-empty, so false is not mistaken for a failure by a list or tuple.
        return static_cast<ZSLBooleanRep*>(v.rep())->value() ? "yes" : "no";
    case AE_FLOAT:
        if (v.isNull() || !v->isFloat()) return std::string();
        // %f writes six decimals, 0.5 as "0.500000"; finer digits are lost.
        snprintf(buffer, sizeof buffer, "%f", static_cast<ZSLFloatRep*>(v.rep())->value());
        if (tracing)
            logMessage(0, component, 50, "unparseFloat(%s,%s)", v.toString().c_str(), buffer);
        return buffer;
    case AE_IP4NUMBER: {
        if (!isInteger) return std::string();
        // Keeps the low 32 bits, and being unsigned makes the shifts fill with zeros. The highest
        // byte is written first.
        uint32_t a = static_cast<uint32_t>(integer);
        snprintf(buffer, sizeof buffer, "%u.%u.%u.%u", a >> 24, (a >> 16) & 255, (a >> 8) & 255,
                 a & 255);
        if (tracing)
            logMessage(0, component, 44, "unparseIp4Number (%s,%s)", v.toString().c_str(), buffer);
        return buffer;
    }
    case AE_HOSTNAME:
        if (!isString) return std::string();
        if (tracing) logMessage(0, component, 51, "unparseHostname()");
        // Only the leading part that hostnameLength accepts is written; the rest of the string is
        // dropped.
        text = stringOf(v).substr(0, hostnameLength(stringOf(v), 0));
        if (tracing)
            logMessage(0, component, 52, "unparseHostname(%s,%s)", stringOf(v).c_str(),
                       text.c_str());
        return text;
    case AE_USERNAME:
        if (!isString) return std::string();
        text = stringOf(v).substr(0, usernameLength(stringOf(v), 0));
        if (tracing)
            logMessage(0, component, 53, "unparseUsername(%s,%s)", stringOf(v).c_str(),
                       text.c_str());
        return text;
    default:
        return std::string();
    }
}

// A failing element ends the list but keeps the text so far: List(Number(), ",") with [1, 2, "x",
// 4] gives "1,2,".
std::string AnyAgent::unparseList(const ZSLTermRep* term, const ZSLValue& v) {
    if (v.isNull()) return std::string();
    if (tracing)
        logMessage(0, component, 65, "unparseList ('%s',%s)", term->toString().c_str(),
                   v.toString().c_str());
    if (!v->isList()) {
        logMessage(3, component, 103, "unparseList: value has wrong type");
        return std::string();
    }
    const ZSLListRep* list = static_cast<const ZSLListRep*>(v.rep());
    if (tracing)
        logMessage(0, component, 65, "unparseList (%d: '%s')", list->size(), v.toString().c_str());
    std::string text;
    for (int i = 0; i < list->size(); ++i) {
        std::string element = unparseData(term->at(0), list->at(i));
        if (element.empty()) break;
        // Tested before the separator is asked for, so that the last element has none after it.
        if (i == list->size() - 1) {
            text += element;
            break;
        }
        // The separator is written without a value.
        std::string separator = unparseData(term->at(1), ZSLValue(ZSLNull()));
        // The element is not yet added at this point, so one whose separator comes out empty is
        // left out too.
        if (separator.empty()) break;
        text += element + separator;
    }
    return text;
}

// Each part is given the whole map, from which named parts pick their own key. Tuple(a(Number()),
// ",", b(Hexval())) with $["a": 1, "b": 255] gives "1,ff"; without "b" it stops after "1,".
std::string AnyAgent::unparseTuple(const ZSLTermRep* term, const ZSLValue& v) {
    if (v.isNull()) return std::string();
    if (tracing)
        logMessage(0, component, 71, "unparseTuple ('%s',%s)", term->toString().c_str(),
                   v.toString().c_str());
    if (!v->isMap()) {
        logMessage(3, component, 104, "unparseTuple: value has wrong type");
        return std::string();
    }
    std::string text;
    for (int i = 0; i < term->size(); ++i) {
        std::string part = unparseData(term->at(i), v);
        // An empty optional field in the middle of a record: the literals
        // and fields after it are still the record's.
        if (part.empty() && !isOptional(term->at(i))) break;
        text += part;
    }
    return text;
}
