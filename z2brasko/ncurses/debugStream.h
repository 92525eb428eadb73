// The debug trace of the text front-end (switched on by VA_ROVI_DBG) and
// the text forms of values, widgets, windows, panels and keys it prints.
#pragma once

#include <ostream>
#include <streambuf>

#include "ZSLValue.h"

class ZWidget;
namespace z2nc {
class NCursesWindow;
class NCursesPanel;
} // namespace z2nc

// Appends to one file descriptor; unopened, it takes nothing.
class DebugFileBuffer : public std::streambuf {
  public:
    DebugFileBuffer() { setp(buffer_, buffer_ + sizeof buffer_); }
    DebugFileBuffer(const DebugFileBuffer&) = delete;
    DebugFileBuffer& operator=(const DebugFileBuffer&) = delete;
    ~DebugFileBuffer() override;

    // Opens `path` for appending, only as a regular file of the caller.
    bool open(const char* path);
    void close();
    bool isOpen() const { return fd_ >= 0; }

  protected:
    int_type overflow(int_type ch) override;
    int sync() override;

  private:
    void writeOut();

    int fd_ = -1;
    char buffer_[4096];
};

class DebugStream : public std::ostream {
  public:
    DebugStream();
    ~DebugStream() override;
    bool isOpen() const { return buffer_.isOpen(); }
    // Opens the file named by VA_ROVI_DBG (again) and writes the start line.
    void start();

  private:
    DebugFileBuffer buffer_;
};

extern DebugStream debugStream;

// Tags for the two text forms whose subject is a plain int.
struct DebugKind {
    int kind;
};
struct DebugKey {
    int key;
};

std::ostream& operator<<(std::ostream& os, DebugKind kind);
std::ostream& operator<<(std::ostream& os, DebugKey key);
std::ostream& operator<<(std::ostream& os, const ZSLValue& value);
std::ostream& operator<<(std::ostream& os, const ZWidget* widget);
std::ostream& operator<<(std::ostream& os, const z2nc::NCursesWindow* window);
std::ostream& operator<<(std::ostream& os, const z2nc::NCursesPanel* panel);
