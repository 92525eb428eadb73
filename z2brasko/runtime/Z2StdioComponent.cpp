// "cat", "stdio" and "stderr": a conversation over standard input and output.
#include "Z2StdioComponent.h"

#include <cerrno>
#include <unistd.h>

#include "Z2Log.h"
#include "Z2WriteAll.h"

// Carries on a conversation in text messages, each a value in parentheses followed by a newline,
// with the other side's messages parsed from standard input. As a server, evaluate writes a
// request and waits for one answer. As a client, doActualWork sends its arguments, then answers
// requests until a result term or the end of input. Both sides must take turns, since nothing but
// the order links an answer to its request; a null value is therefore written as void, not left
// out.
bool z2WriteMessage(int fd, const ZSLValue& value) {
    std::string text = "(";
    if (value.isNull())
        ZSLVoid()->writeText(text);
    else
        value->writeText(text);
    text += ")\n";
    return write_all(fd, text.data(), text.size());
}

Z2StdioComponent::Z2StdioComponent(bool server, bool toStderr)
    : server_(server), toStderr_(toStderr) {}

std::string Z2StdioComponent::name() {
    if (server_) return "cat";
    return toStderr_ ? "stderr" : "stdio";
}

void Z2StdioComponent::write(const ZSLValue& value) {
    z2WriteMessage(toStderr_ ? 2 : 1, value);
}

ZSLValue Z2StdioComponent::read() {
    return reader_.parse();
}

ZSLValue Z2StdioComponent::evaluate(const ZSLValue& value) {
    write(value);
    ZSLValue answer = read();
    if (answer.isNull()) {
        logMessage(3, "cat", 1, "Couldn't read return value from stdin");
        return ZSLVoid();
    }
    return answer;
}

// A null value becomes void so that the term has exactly one argument, which is what doActualWork
// tests for at the receiving end.
void Z2StdioComponent::result(const ZSLValue& value) {
    ZSLTerm t("result", false);
    t->add(value.isNull() ? ZSLValue(ZSLVoid()) : value);
    write(t);
}

// A server that runs out of memory on one request answers nil to it and
// takes the next: what it held for the request is free again.
ZSLValue Z2StdioComponent::answerOf(Z2Component* server, const ZSLValue& request) {
    try {
        return server->evaluate(request);
    } catch (const std::bad_alloc&) {
        logMessage(3, name().c_str(), 2, "Out of memory while answering a request, answered nil");
        return ZSLVoid();
    }
}

ZSLValue Z2StdioComponent::doActualWork(Z2Component* server) {
    // The opening message names the module to run; without arguments it is a bare term with this
    // component's own name, such as stdio().
    if (arguments_.isNull()) arguments_ = ZSLTerm(name(), false);
    write(arguments_);
    for (;;) {
        ZSLValue v = read();
        if (v.isNull()) {
            logMessage(2, name().c_str(), 1, "Communication ended prior to result() message");
            return ZSLVoid();
        }
        if (v->isTerm()) {
            ZSLTermRep* t = static_cast<ZSLTermRep*>(v.rep());
            // Only an unquoted result term with one argument ends the loop, and the whole term is
            // returned, not its argument. A quoted one is passed to the server like other
            // requests.
            if (t->size() == 1 && t->name() == "result" && !t->isQuoted()) {
                endedWithResult_ = true;
                return v;
            }
        }
        write(answerOf(server, v));
    }
}

namespace {
class Z2CCStdio : public Z2ComponentCreator {
  public:
    Z2CCStdio(bool server, bool toStderr) : Z2ComponentCreator(0), server_(server) {
        (void)toStderr;
    }
    Z2Component* create(const char* name) override {
        std::string n = name;
        if (server_) return n == "cat" ? new Z2StdioComponent(true, false) : nullptr;
        if (n == "stdio") return new Z2StdioComponent(false, false);
        if (n == "stderr") return new Z2StdioComponent(false, true);
        return nullptr;
    }
    bool isServerCreator() override { return server_; }

  private:
    bool server_;
};
Z2CCStdio catCreator(true, false);
Z2CCStdio stdioCreator(false, false);
Z2CCStdio stderrCreator(false, true);
} // namespace
