// The external-program creators and the parent side of a pipe conversation.
#include "Z2ProgramComponent.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "ChildProcesses.h"
#include "Z2Log.h"
#include "Z2StdioComponent.h"

// Runs a separate program as a client or server and exchanges ZSL values with it over two pipes.
// For a server, the first evaluate launches the program and reads its greeting, after which each
// value sent is followed by a read for its answer. For a client, doActualWork turns this round: it
// reads the program's requests and sends back the server's answers until a result term or the end
// of input. A pid_ of -1 means no child is held; launch sets it together with the pipes and
// reader, and closePipes takes them all down. The creators at the end find the executable for a
// name.
Z2ProgramComponent::Z2ProgramComponent(const std::string& path, const std::string& name,
                                       bool server, int level)
    : server_(server), path_(path), name_(name), level_(level) {}

Z2ProgramComponent::~Z2ProgramComponent() {
    // A child still held is told to finish and is waited for, so destruction can block until the
    // program exits.
    if (pid_ != -1) result(ZSLVoid());
}

void Z2ProgramComponent::setServerOptions(int argc, char** argv) {
    // Only the pointer is kept, and launch reads it at the first evaluate, so the caller's array
    // must live until then.
    optionCount_ = argc;
    options_ = argv;
}

bool Z2ProgramComponent::launch() {
    int down[2], up[2];
    // Close-on-exec keeps these ends out of other children. A stray copy of a write end would hide
    // the end of input from its reader.
    if (pipe2(down, O_CLOEXEC) != 0) return false;
    if (pipe2(up, O_CLOEXEC) != 0) {
        close(down[0]);
        close(down[1]);
        return false;
    }
    // Everything the child needs is built before fork, so the child only
    // calls what is safe there.
    std::vector<std::string> words;
    if (server_) {
        // The program is called with its name, "stdio" as its client, then the options from index
        // 1: {"qt", "-x"} becomes "qt stdio -x".
        words.push_back(optionCount_ > 0 && options_ && options_[0] ? options_[0] : name_);
        words.push_back("stdio");
        for (int i = 1; i < optionCount_ && options_[i]; ++i)
            words.push_back(options_[i]);
    } else {
        words.push_back(name_);
        if (!arguments_.isNull() && (arguments_->isList() || arguments_->isTerm())) {
            ZSLListRep* l = static_cast<ZSLListRep*>(arguments_.rep());
            for (int i = 0; i < l->size(); ++i) {
                // The parentheses keep a value from looking like an option: -2 is passed as
                // "(-2)", whereas clientArguments in Z2Main.cpp would stop at a bare "-2".
                std::string word = "(";
                l->at(i)->writeText(word);
                word += ')';
                words.push_back(std::move(word));
            }
        }
    }
    // The pointers lead into the strings of words, so they are taken only once that vector has
    // stopped growing.
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    ChildProgram program;
    program.path = path_.c_str();
    program.environment.push_back("Z2LEVEL=" + std::to_string(level_));
    ChildDescriptors fds;
    fds.in = down[0];
    fds.out = up[1];
    pid_t pid = startChild(argv.data(), fds, program);
    if (pid < 0) {
        close(down[0]);
        close(down[1]);
        close(up[0]);
        close(up[1]);
        return false;
    }
    pid_ = pid;
    // The parent must drop the child's ends. If it kept up[1], its reader would never see end of
    // input after the child exits.
    close(down[0]);
    close(up[1]);
    toChild_ = down[1];
    fromChild_ = up[0];
    reader_ = std::make_unique<ZSLParser>(fromChild_, nullptr);
    // This pipe has no other reader, so reading ahead loses nothing.
    reader_->setBuffered();
    // A program that never answers would otherwise hang z2brasko without
    // a word.
    std::string path = path_;
    reader_->setSlowInputReport([path](int seconds) {
        logMessage(1, "libz2", 13, "Still waiting for external program %s after %d s", path.c_str(),
                   seconds);
    });
    return true;
}

bool Z2ProgramComponent::isAlive() {
    // Signal 0 only tests that the process exists. A child that has exited but has not been waited
    // for still passes, so its end may show first as a failed write or a null read.
    return pid_ != -1 && kill(pid_, 0) == 0;
}

void Z2ProgramComponent::send(const ZSLValue& value) {
    if (!isAlive()) {
        logMessage(3, "libz2", 5, "External program %s died unexpectedly", path_.c_str());
        return;
    }
    // This depends on startLogger in Z2Main.cpp ignoring SIGPIPE; otherwise writing to a program
    // that has gone could kill this process. After a failure pid_ is -1, so the receive that
    // follows returns null.
    if (!z2WriteMessage(toChild_, value)) {
        logMessage(0, "libz2", 8, "Error writing to external program %s", path_.c_str());
        closePipes();
    }
}

ZSLValue Z2ProgramComponent::receive() {
    if (!isAlive() || !reader_) {
        logMessage(3, "libz2", 5, "External program %s died unexpectedly", path_.c_str());
        return ZSLValue(ZSLNull());
    }
    return reader_->parse();
}

void Z2ProgramComponent::closePipes() {
    if (pid_ == -1) return;
    reader_.reset();
    // Closing the pipe before waitpid gives a program waiting for input its end of input. Waiting
    // first could leave both sides blocked.
    if (toChild_ >= 0) close(toChild_);
    if (fromChild_ >= 0) close(fromChild_);
    toChild_ = fromChild_ = -1;
    int status = 0;
    pid_t r;
    while ((r = waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
    }
    forgetChild(pid_);
    // Once waited for, the number may be given to another process, so isAlive must no longer test
    // it.
    pid_ = -1;
    // A program that dies in the middle of a conversation would otherwise
    // look as if it had ended well.
    if (r < 0) return;
    if (WIFSIGNALED(status))
        logMessage(3, "libz2", 11, "External program %s ended by signal %d", path_.c_str(),
                   WTERMSIG(status));
    else if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
        logMessage(3, "libz2", 12, "External program %s ended with exit status %d", path_.c_str(),
                   WEXITSTATUS(status));
}

ZSLValue Z2ProgramComponent::evaluate(const ZSLValue& value) {
    if (pid_ == -1) {
        // The greeting is read and dropped here; left in the pipe, it would be taken for the
        // answer to the first value.
        ZSLValue greeting = launch() ? receive() : ZSLValue(ZSLNull());
        if (greeting.isNull()) {
            logMessage(3, "libz2", 6, "Couldn't launch external server %s", name_.c_str());
            return ZSLVoid();
        }
    }
    send(value);
    ZSLValue answer = receive();
    return answer.isNull() ? ZSLValue(ZSLVoid()) : answer;
}

void Z2ProgramComponent::result(const ZSLValue& value) {
    // A server never asked anything was never started and is told nothing.
    if (pid_ == -1) return;
    ZSLTerm t("result", false);
    t->add(value.isNull() ? ZSLValue(ZSLVoid()) : value);
    // If this send fails it has already closed the pipes, and the call below returns at once.
    send(t);
    closePipes();
}

ZSLValue Z2ProgramComponent::doActualWork(Z2Component* server) {
    endedWithResult_ = false;
    // A failed launch needs no test here: pid_ stays -1, receive returns null and the loop ends
    // without a result.
    if (pid_ == -1) launch();
    ZSLValue final{ZSLNull()};
    for (;;) {
        ZSLValue v = receive();
        if (v.isNull()) break;
        if (v->isTerm() && static_cast<ZSLTermRep*>(v.rep())->name() == "result") {
            logMessage(0, "libz2", 666, "Got result from client component %s", name_.c_str());
            ZSLTermRep* t = static_cast<ZSLTermRep*>(v.rep());
            // result(5) yields 5, and a result without arguments yields void.
            final = t->size() > 0 ? t->at(0) : ZSLValue(ZSLVoid());
            endedWithResult_ = true;
            break;
        }
        // The client gets an answer even without a server, so it is not left waiting.
        send(server ? server->evaluate(v) : ZSLValue(ZSLVoid()));
    }
    // Void also stands in when no result came; endedWithResult tells the two cases apart.
    return final.isNull() ? ZSLValue(ZSLVoid()) : final;
}

namespace {
bool isExecutableFile(const std::string& path) {
    struct stat st;
    // The execute bit for others decides, whoever runs this: mode 0755 passes, 0750 does not.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IXOTH);
}

class Z2CCProgram : public Z2ComponentCreator {
  public:
    explicit Z2CCProgram(bool server) : Z2ComponentCreator(3), server_(server) {}
    // A bare name is looked up in the given level. A name with a slash is taken as a path as it
    // stands, for clients only.
    Z2Component* createInLevel(const char* name, int level, int) override {
        std::string path;
        if (!strchr(name, '/')) {
            path = componentPath(name, server_, level);
            if (path.empty()) return nullptr;
        } else {
            if (server_) return nullptr;
            path = name;
        }
        if (!isExecutableFile(path)) return nullptr;
        return new Z2ProgramComponent(path, name, server_, level);
    }
    bool isServerCreator() override { return server_; }

  private:
    bool server_;
};
Z2CCProgram programServerCreator(true);
Z2CCProgram programClientCreator(false);
} // namespace
