// The client "makefs": an ext2 file system on a partition through mke2fs,
// with its counters reported to the server as progress terms.
#pragma once

#include <cstdint>
#include <string>

#include "Z2Component.h"

// Reads mke2fs's counters "a/b" (each followed by a row of backspaces) out
// of its output; a text beginning with "d" after the backspaces ends them.
class Mke2fsProgress {
  public:
    enum Result { percentage, end };
    // Reads from next() (answers -1 at the end) up to the next percentage
    // or the end of the output.
    template <class Next> Result parse(Next next, double& percent);

  private:
    enum Mode { skipping, afterBackspace, collecting };
    bool take(int byte, double& percent);
    Mode mode_ = skipping;
    std::string text_;
    bool finished_ = false;
};

class Z2MakefsComponent : public Z2Component {
  public:
    static constexpr const char* componentName = "makefs";
    bool isServer() override { return false; }
    std::string name() override { return "makefs"; }
    ZSLValue doActualWork(Z2Component* server) override;
    void setArguments(const ZSLValue& arguments) override { arguments_ = arguments; }

  private:
    ZSLValue arguments_ = ZSLNull();
};

template <class Next> Mke2fsProgress::Result Mke2fsProgress::parse(Next next, double& percent) {
    bool finishedHere = false;
    for (;;) {
        int byte = next();
        if (byte < 0) return end;
        bool wasFinished = finished_;
        bool got = take(byte, percent);
        if (finished_ && !wasFinished) finishedHere = true;
        if (got) return finishedHere ? end : percentage;
    }
}
