// Z2MakefsComponent: the mke2fs run, its progress and the server's answers.
#include "Z2MakefsComponent.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "ExternalProgram.h"
#include "Z2AgentComponent.h"
#include "Z2Log.h"
#include "Z2ProgressAnswer.h"

namespace {

const char* const component = "makefs";
constexpr std::size_t textLimit = 99;

// Reports a percentage; answers void to go on, else the run's answer.
ZSLValue report(Z2Component* server, const ZSLValue& callback, double percent) {
    logMessage(0, component, 62, "Reporting progress: %f percent", percent);
    if (callback.isNull() || !server) return ZSLVoid();
    ZSLTerm term(static_cast<const ZSLSymbolRep*>(callback.rep())->symbol(), false);
    term->add(ZSLInteger(static_cast<int64_t>(percent)));
    return progressAnswer(component, server->evaluate(term));
}

ZSLValue element(const ZSLListRep* l, int n) {
    return l && n < l->size() ? l->at(n) : ZSLValue(ZSLVoid());
}

int64_t integerOr0(const ZSLValue& v) {
    return !v.isNull() && v->isInteger() ? static_cast<const ZSLIntegerRep*>(v.rep())->value() : 0;
}

// mke2fs's own words, one log line per output line as a terminal would
// show it: a counter and the backspaces after it leave nothing, so a
// failure reads as mke2fs said it ("No space left on device while ...").
class OutputLines {
  public:
    void take(int byte) {
        if (byte == '\b') {
            if (!line_.empty()) line_.pop_back();
        } else if (byte == '\n' || byte < 0) {
            flush();
        } else if (line_.size() < lineLimit) {
            line_ += static_cast<char>(byte);
        }
    }
    void flush() {
        if (line_.find_first_not_of(" \t\r") != std::string::npos)
            logMessage(2, component, 12, "mke2fs: %s", line_.c_str());
        line_.clear();
    }

  private:
    static constexpr std::size_t lineLimit = 1024;
    std::string line_;
};

} // namespace

bool Mke2fsProgress::take(int byte, double& percent) {
    switch (mode_) {
    case skipping:
        if (byte == '\b') mode_ = afterBackspace;
        return false;
    case afterBackspace:
        if (byte == '\b') return false;
        if (byte == 'd') {
            finished_ = true;
            mode_ = skipping;
            return false;
        }
        text_.assign(1, static_cast<char>(byte));
        mode_ = collecting;
        return false;
    case collecting:
        if (byte != '\b') {
            // A text that never ends is cut, not grown.
            if (text_.size() < textLimit) text_ += static_cast<char>(byte);
            return false;
        }
        mode_ = afterBackspace;
        std::size_t slash = text_.find('/');
        if (slash == std::string::npos) return false;
        long long a = std::strtoll(text_.c_str(), nullptr, 10);
        long long b = std::strtoll(text_.c_str() + slash + 1, nullptr, 10);
        if (b == 0) return false; // a counter out of nothing says nothing
        percent = static_cast<double>(a) / static_cast<double>(b) * 100.0;
        logMessage(0, component, 72, "progress: %f percent", percent);
        return true;
    }
    return false;
}

ZSLValue Z2MakefsComponent::doActualWork(Z2Component* server) {
    const ZSLListRep* args = !arguments_.isNull() && (arguments_->isList() || arguments_->isTerm())
                                 ? static_cast<const ZSLListRep*>(arguments_.rep())
                                 : nullptr;
    ZSLValue callback = element(args, 0);
    if (!callback->isSymbol()) callback = ZSLNull();
    ZSLValue deviceValue = element(args, 1);
    std::string device =
        deviceValue->isString() ? static_cast<const ZSLStringRep*>(deviceValue.rep())->value() : "";
    long long bytesPerInode = integerOr0(element(args, 2));
    long long fragmentSize = integerOr0(element(args, 3));

    logMessage(1, component, 1, "Formatting partition: <%s>", device.c_str());
    ZSLValue stop = report(server, callback, 0);
    if (!stop->isVoid()) return stop;

    std::vector<std::string> words = {"/sbin/mke2fs", "-v", "-O", "none", "-F"};
    char option[64];
    if (bytesPerInode != 0) {
        std::snprintf(option, sizeof option, "-i %lld", bytesPerInode);
        words.push_back(option);
    }
    // Today's ext2 has no fragments, and mke2fs no -f: it would refuse the
    // whole run.
    if (fragmentSize != 0)
        logMessage(1, component, 13, "fragment size %lld left out: mke2fs has no fragments",
                   fragmentSize);
    words.push_back(device);
    std::string joined;
    std::vector<char*> argv;
    for (std::string& w : words) {
        joined += (joined.empty() ? "" : " ") + w;
        argv.push_back(w.data());
    }
    argv.push_back(nullptr);
    logMessage(0, component, 82, "command: <%s>", joined.c_str());
    ExternalProgram mke2fs(argv.data(), 2);
    FILE* out = mke2fs.readStream();
    OutputLines lines;
    auto next = [out, &lines]() {
        int byte = out ? std::fgetc(out) : -1;
        lines.take(byte);
        return byte;
    };
    Mke2fsProgress parser;
    for (;;) {
        double percent = 0;
        if (parser.parse(next, percent) == Mke2fsProgress::percentage) {
            stop = report(server, callback, percent);
            if (!stop->isVoid()) {
                mke2fs.kill();
                mke2fs.close();
                return stop;
            }
            continue;
        }
        report(server, callback, 100);
        // What follows the counting (a big file system's last counters,
        // the summary) is read out, so mke2fs never blocks on a full pipe.
        while (next() >= 0) {
        }
        lines.flush();
        logMessage(0, component, 666, "status()");
        int status = mke2fs.close();
        if (status != 0) {
            logMessage(2, component, 11, "mke2fs returned %d", status);
            return ZSLPath(".error");
        }
        return ZSLPath(".ok");
    }
}

namespace {
class Z2CCMakefs : public Z2AgentCreator<Z2MakefsComponent, false> {};
Z2CCMakefs makefsCreator;
} // namespace
