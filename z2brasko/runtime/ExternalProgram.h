// Child processes with pipes to their standard input and output, and the
// root of the system being set up.
#pragma once

#include <cstdio>
#include <string>
#include <sys/types.h>

#include "ZSLValue.h"

class ExternalDataSource {
  public:
    ExternalDataSource(FILE* readStream, FILE* writeStream);
    ExternalDataSource(const ExternalDataSource&) = delete;
    ExternalDataSource& operator=(const ExternalDataSource&) = delete;
    virtual ~ExternalDataSource();
    virtual int close();

    bool write(const void* data, size_t length);
    bool write(const std::string& text);
    size_t read(void* buffer, size_t count);
    std::string readLine();
    FILE* readStream() const { return readStream_; }
    FILE* writeStream() const { return writeStream_; }

  protected:
    FILE* readStream_;
    FILE* writeStream_;

  private:
    char* lineBuffer_ = nullptr;
    size_t lineBufferSize_ = 0;
};

class ExternalProgram : public ExternalDataSource {
  public:
    // stderrMode: 0 keeps standard error, 1 sends it to /dev/null, 2 into
    // the output pipe.
    ExternalProgram(char* const argv[], int stderrMode);
    explicit ExternalProgram(const std::string& commandLine);
    ExternalProgram(const std::string& program, char* const argv[]);
    ExternalProgram(const char* program, const char* firstWord, ...);
    explicit ExternalProgram(const ZSLValue& words, const char* program = nullptr);
    ~ExternalProgram() override;

    int close() override;
    bool kill();
    bool isRunning();
    pid_t pid() const { return pid_; }

  private:
    void start(char* const argv[], int stderrMode);

    pid_t pid_ = -1;
};

std::string targetRoot();
std::string targetRootPath(const std::string& path);
