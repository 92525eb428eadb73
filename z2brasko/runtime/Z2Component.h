// Components, their creators and the broker that makes components by name
// over the seven level directories.
#pragma once

#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>
#include <sys/types.h>

#include "ZSLValue.h"

class Z2Component {
  public:
    virtual ~Z2Component() = default;
    virtual bool isServer() = 0;
    virtual std::string name() = 0;
    virtual ZSLValue evaluate(const ZSLValue& value);
    virtual void result(const ZSLValue& value);
    virtual void setServerOptions(int argc, char** argv);
    virtual ZSLValue doActualWork(Z2Component* server);
    virtual void setArguments(const ZSLValue& arguments);
    // Whether the values this component is given are secrets (password
    // hashes) that no log may show.
    virtual bool keepsSecrets() { return false; }
};

// Running out of memory that the component which met it has already logged;
// the callers above it only pass it on, and main ends the run.
class Z2OutOfMemory : public std::bad_alloc {
  public:
    const char* what() const noexcept override { return "out of memory (logged)"; }
};

// A component that cannot start (a front-end without its command pipe):
// the callers above it only pass it on, and main ends the run with the
// message and the status.
class Z2StartFailure : public std::runtime_error {
  public:
    Z2StartFailure(const std::string& message, int status)
        : std::runtime_error(message), status_(status) {}
    int status() const { return status_; }

  private:
    int status_;
};

class Z2ComponentCreator {
  public:
    // Appends this creator to creator list `list` (0 to 4).
    explicit Z2ComponentCreator(int list);
    Z2ComponentCreator(const Z2ComponentCreator&) = delete;
    Z2ComponentCreator& operator=(const Z2ComponentCreator&) = delete;
    virtual ~Z2ComponentCreator() = default;
    virtual Z2Component* create(const char* name);
    virtual Z2Component* createInLevel(const char* name, int level, int currentLevel);
    virtual bool isServerCreator() = 0;
};

void registerCreator(Z2ComponentCreator* creator, int list);

Z2Component* createComponent(const char* name, bool wantClient, bool wantServer);
Z2Component* createClient(const char* name);
Z2Component* createServer(const char* name);

int componentLevel();
int defaultLevel();
int numberOfLevels();
const char* levelDirectory(int level);

// The level directory joined with `relative`, without a doubled slash.
std::string levelPath(int level, const std::string& relative);
std::string componentPath(const char* name, bool server, int level);
// False, with a log line, when the file `relative` below the level's
// directory, or a directory between the two, can be changed by others than
// root and the effective user; a file that does not exist passes.
bool isTrustedComponentFile(int level, const std::string& relative);
int openInLevels(const char* relative, int flags, mode_t mode);
FILE* fopenInLevels(const char* relative, const char* mode, int level);
