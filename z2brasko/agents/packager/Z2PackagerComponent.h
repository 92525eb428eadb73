// The client "packager": installs (or removes) packages below a root with
// rpm and initialises rpm's database there, reporting progress terms to the
// server, which may cancel.
#pragma once

#include <cstdint>
#include <string>

#include "Z2Component.h"

// Whether an rpm output line carries a percentage ("%% 12.5"), and which.
bool rpmPercentage(const std::string& line, double& percent);

class Z2PackagerComponent : public Z2Component {
  public:
    static constexpr const char* componentName = "packager";
    bool isServer() override { return false; }
    std::string name() override { return componentName; }
    ZSLValue doActualWork(Z2Component* server) override;
    void setArguments(const ZSLValue& arguments) override;

  private:
    enum class Operation { none, init, add, remove };
    ZSLValue initDatabase();
    ZSLValue changePackages(Z2Component* server);
    // Sends a progress term; answers nil to go on, else the run's answer.
    ZSLValue progress(Z2Component* server, const std::string& package, const ZSLValue& tag,
                      int percent, int position);
    void runScript(const std::string& script);

    ZSLValue arguments_ = ZSLNull();
    ZSLValue callback_ = ZSLNull();
    Operation operation_ = Operation::none;
    std::string prefix_;
    ZSLValue packages_ = ZSLNull();
    std::string root_ = "/";
    int64_t number_ = 0;
    bool manualScripts_ = false;
};
