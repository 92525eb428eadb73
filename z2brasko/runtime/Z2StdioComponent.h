// The built-in pipe ends: the server "cat" and the clients "stdio" and
// "stderr", which speak to the other side over standard input and output.
#pragma once

#include "Z2Component.h"
#include "ZSLParser.h"

// Writes "(" text ")" and a newline to a descriptor in one write.
bool z2WriteMessage(int fd, const ZSLValue& value);

class Z2StdioComponent : public Z2Component {
  public:
    Z2StdioComponent(bool server, bool toStderr);
    bool isServer() override { return server_; }
    std::string name() override;
    ZSLValue evaluate(const ZSLValue& value) override;
    void result(const ZSLValue& value) override;
    void setServerOptions(int, char**) override {}
    ZSLValue doActualWork(Z2Component* server) override;
    void setArguments(const ZSLValue& arguments) override { arguments_ = arguments; }

    void write(const ZSLValue& value);
    ZSLValue read();
    // A client whose input ended before a result() message has not done
    // its work.
    bool endedWithResult() const { return endedWithResult_; }

  private:
    ZSLValue answerOf(Z2Component* server, const ZSLValue& request);

    bool server_;
    bool toStderr_;
    bool endedWithResult_ = false;
    ZSLValue arguments_{ZSLNull()};
    // Standard input is shared with other parsers of the process (option
    // -s, a second pipe end), so it is read one character at a time.
    ZSLParser reader_{0, nullptr};
};
