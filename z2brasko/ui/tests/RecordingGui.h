// A user interface without a toolkit that records every call it gets as one
// line of text forms, for the tests and the fuzzer of the UI core.
#pragma once

#include <string>
#include <vector>

#include "ZGui.h"

// Turns user interface operations into text that tests can compare. The operations that return a
// ZSL value, and setModulename, hand their name and arguments to record, which appends a line to
// calls and returns the name as a string. shutdown appends a bare word, returnNow only counts, and
// the button group operations leave no trace. Arguments appear in the order of the C++ parameters,
// which can differ from the order in a script.
class RecordingGui : public ZGui {
  public:
    ZSLValue Dialog(const ZSLTerm& w, const ZSLPath& o) override {
        return record("Dialog", {w, o});
    }
    ZSLValue ScreenShot(const ZSLTerm& d, const ZSLValue& f) override {
        return record("ScreenShot", {d, f});
    }
    ZSLValue ShowDialog(const ZSLTerm& d) override { return record("ShowDialog", {d}); }
    ZSLValue HideDialog(const ZSLTerm& d) override { return record("HideDialog", {d}); }
    ZSLValue CloseDialog(const ZSLTerm& d) override { return record("CloseDialog", {d}); }
    ZSLValue ReplaceDialog(const ZSLTerm& s, const ZSLTerm& c) override {
        return record("ReplaceDialog", {s, c});
    }
    ZSLValue UserInput(const ZSLTerm& d) override { return record("UserInput", {d}); }
    ZSLValue PollInput(const ZSLTerm& d, const ZSLValue& v) override {
        return record("PollInput", {d, v});
    }
    ZSLValue ChangeDialog(const ZSLValue& v, const ZSLTerm& d) override {
        return record("ChangeDialog", {v, d});
    }
    ZSLValue QueryDialog(const ZSLTerm& d) override { return record("QueryDialog", {d}); }
    ZSLValue SetCharset(const ZSLValue& v) override { return record("SetCharset", {v}); }
    ZSLValue SetKeyboard(const ZSLValue& v) override { return record("SetKeyboard", {v}); }
    ZSLValue SetMouse(const ZSLValue& v) override { return record("SetMouse", {v}); }
    // This operation returns nothing, so the value from record is dropped and only the line
    // remains.
    void setModulename(const ZSLString& v) override { record("setModulename", {v}); }
    ZSLValue QueryWidget(const ZSLTerm& w, const ZSLTerm& d) override {
        return record("QueryWidget", {w, d});
    }
    ZSLValue ChangeWidget(const ZSLValue& v, const ZSLTerm& w, const ZSLTerm& d) override {
        return record("ChangeWidget", {v, w, d});
    }
    ZSLValue ControlWidget(const ZSLValue& c, const ZSLTerm& w, const ZSLTerm& d) override {
        return record("ControlWidget", {c, w, d});
    }
    void* openButtonGroup(const ZSLValue&) override { return nullptr; }
    void setCurrentButtonGroup(void*) override {}
    void* currentButtonGroup() override { return nullptr; }
    void* findButtonGroup(const ZSLValue&, bool) override { return nullptr; }
    void returnNow() override { ++returns; }
    void shutdown() override { calls.push_back("shutdown"); }

    // Each call as "Name(a, b)", a null handle written as "null".
    std::vector<std::string> calls;
    // Raised by returnNow, which adds no line to calls, so input returned to the script does not
    // disturb comparisons of recorded lines.
    int returns = 0;

  private:
    // The braced lists at the callers convert terms, paths and strings to ZSLValue, so null
    // handles of these types all take the same isNull branch. A term with a null path gives
    // "Dialog(`VBox(3), null)".
    ZSLValue record(const char* name, std::vector<ZSLValue> args) {
        std::string line = std::string(name) + "(";
        for (size_t i = 0; i < args.size(); ++i) {
            if (i) line += ", ";
            line += args[i].isNull() ? "null" : args[i].toString();
        }
        calls.push_back(line + ")");
        return ZSLString(name);
    }
};
