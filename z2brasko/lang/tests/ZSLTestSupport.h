// Helpers of the ZSL tests: a log receiver that records entries, and
// parse-and-evaluate shortcuts.
#pragma once

#include <string>
#include <vector>

#include "Z2Log.h"
#include "ZSLInterpreter.h"
#include "ZSLParser.h"

struct LogEntry {
    int level;
    int number;
    std::string component;
    std::string text;
};

class LogCapture : public Z2LogReceiver {
  public:
    LogCapture() { setCurrentLogReceiver(this); }
    ~LogCapture() override { setCurrentLogReceiver(nullptr); }
    void logEntry(int level, int number, const std::string&, const char* component, long long,
                  const std::string& text) override {
        entries.push_back({level, number, component, text});
    }
    bool has(int number) const;
    int count(int number) const;
    std::string texts() const;
    std::vector<LogEntry> entries;
};

// The first value parsed from text (null handle when none).
ZSLValue parseOne(const char* text);
// Text form of the first value parsed from text.
std::string parseText(const char* text);
// Parses text and evaluates it in a fresh root interpreter; the result's text.
std::string evalText(const char* text);
// Evaluates the term named name (which the syntax cannot write, such as
// "%plus") with the elements of the list text as its arguments.
std::string evalCall(const char* name, const char* argumentList);
// Same, with a given interpreter.
std::string evalText(ZSLBasicInterpreter& interpreter, const char* text);
