// Components that are separate programs under a level's servers/ or
// clients/ directory, spoken to over two pipes.
#pragma once

#include <memory>
#include <string>
#include <sys/types.h>

#include "Z2Component.h"
#include "ZSLParser.h"

class Z2ProgramComponent : public Z2Component {
  public:
    Z2ProgramComponent(const std::string& path, const std::string& name, bool server, int level);
    ~Z2ProgramComponent() override;
    bool isServer() override { return server_; }
    std::string name() override { return name_; }
    ZSLValue evaluate(const ZSLValue& value) override;
    void result(const ZSLValue& value) override;
    void setServerOptions(int argc, char** argv) override;
    ZSLValue doActualWork(Z2Component* server) override;
    void setArguments(const ZSLValue& arguments) override { arguments_ = arguments; }

    bool launch();
    void send(const ZSLValue& value);
    ZSLValue receive();
    void closePipes();
    bool isAlive();
    // Whether the last doActualWork got a result term from the client.
    bool endedWithResult() const { return endedWithResult_; }

  private:
    bool server_;
    std::string path_;
    std::string name_;
    int optionCount_ = 0;
    char** options_ = nullptr;
    ZSLValue arguments_{ZSLNull()};
    int toChild_ = -1;
    int fromChild_ = -1;
    pid_t pid_ = -1;
    std::unique_ptr<ZSLParser> reader_;
    int level_;
    bool endedWithResult_ = false;
};
