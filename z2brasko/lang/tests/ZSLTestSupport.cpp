/*
 * Turns script text into values and values back into text, so that tests can compare plain
 * strings. Where no interpreter is passed in, each evaluation gets a fresh root one, so no
 * variable or definition carries over between calls.
 */
#include "ZSLTestSupport.h"

bool LogCapture::has(int number) const {
    return count(number) > 0;
}

int LogCapture::count(int number) const {
    int n = 0;
    for (const LogEntry& e : entries)
        if (e.number == number) ++n;
    return n;
}

std::string LogCapture::texts() const {
    std::string s;
    for (const LogEntry& e : entries)
        s += e.text + "\n";
    return s;
}

ZSLValue parseOne(const char* text) {
    ZSLParser parser(text);
    return parser.parse();
}

std::string parseText(const char* text) {
    ZSLValue v = parseOne(text);
    return v.isNull() ? "<null>" : v.toString();
}

std::string evalText(ZSLBasicInterpreter& interpreter, const char* text) {
    ZSLValue v = parseOne(text);
    if (v.isNull()) return "<null>";
    return interpreter.evaluate(v).toString();
}

std::string evalText(const char* text) {
    ZSLInterpreter interpreter(nullptr);
    return evalText(interpreter, text);
}

std::string evalCall(const char* name, const char* argumentList) {
    ZSLValue args = parseOne(argumentList);
    // The elements go in as parsed; nothing evaluates them before evaluate(t) does. argumentList
    // must parse to a list.
    ZSLTerm t(name, false);
    for (int i = 0; i < args->asList()->size(); ++i)
        t->add(args->asList()->at(i));
    ZSLInterpreter interpreter(nullptr);
    return interpreter.evaluate(t).toString();
}
