// The log: logMessage packs each entry into a Log term for the current
// logger component; the built-in "logger" writes it as one line of its
// rotated log file.
#pragma once

#include <memory>
#include <string>

#include "Z2Component.h"
#include "ZSLInterpreter.h"

// The component that receives log entries; null until main has made one.
extern Z2Component* currentLogger;
// Sets currentLogger and connects logMessage to it.
void setCurrentLogger(Z2Component* logger);

class ZSLLoggerInterpreter : public ZSLInterpreter {
  public:
    explicit ZSLLoggerInterpreter(const std::string& logFileName);
    explicit ZSLLoggerInterpreter(ZSLLoggerInterpreter* parent);
    ZSLBasicInterpreter* newChild() override;
    ZSLValue evaluateComponentTerm(const ZSLTerm& term) override;

    ZSLValue log(const ZSLTerm& term);
    void rotateLogFile(const std::string& logFileName);

    long long maxFileSize() const { return maxFileSize_; }
    int maxFileNumber() const { return maxFileNumber_; }

  protected:
    // Log is its only term.
    bool keepsFastPaths() const override { return true; }
    // A child hands Log to the root, which alone holds the file.
    bool childScopesHoldOnlyVariables() const override { return true; }

  private:
    std::string logFileName_;
    ZSLLoggerInterpreter* parent_;
    long long maxFileSize_ = 1048576;
    int maxFileNumber_ = 10;
};

class Z2LoggerComponent : public Z2Component {
  public:
    Z2LoggerComponent();
    ~Z2LoggerComponent() override;
    bool isServer() override { return true; }
    std::string name() override { return "logger"; }
    ZSLValue evaluate(const ZSLValue& value) override;
    void setServerOptions(int argc, char** argv) override;

    const std::string& logFileName() const { return logFileName_; }

  private:
    std::string logFileName_;
    std::unique_ptr<ZSLLoggerInterpreter> interpreter_;
};
