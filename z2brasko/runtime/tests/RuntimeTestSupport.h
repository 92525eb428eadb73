// Shared pieces of the runtime tests: a recording server, a log catcher and
// temporary directories.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Z2Component.h"
#include "ZSLValue.h"
#include "scratch_dir.h"

// A server that records every request and answers through a function.
class RecordingServer : public Z2Component {
  public:
    explicit RecordingServer(std::string name = "recorder") : name_(std::move(name)) {}
    bool isServer() override { return true; }
    std::string name() override { return name_; }
    ZSLValue evaluate(const ZSLValue& value) override {
        requests.push_back(value.toString());
        if (answer) return answer(value);
        return ZSLVoid();
    }
    void result(const ZSLValue& value) override { results.push_back(value.toString()); }

    std::vector<std::string> requests;
    std::vector<std::string> results;
    std::function<ZSLValue(const ZSLValue&)> answer;

  private:
    std::string name_;
};

// Catches log entries as "<level> component[number] text" while it lives.
class LogCatcher {
  public:
    LogCatcher();
    ~LogCatcher();
    bool contains(const std::string& part) const;
    int count(const std::string& part) const;
    std::vector<std::string> entries;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& text);
ZSLValue parseValue(const std::string& text);

// A temporary directory removed with everything in it at the end.
struct TempDir {
    zarntest::ScratchDir scratch{"z2rt"};
    std::string path = scratch.path();
};
