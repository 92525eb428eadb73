// ZSLScanner: cuts ZSL text from a string, a stream or a descriptor into
// tokens that carry their literal values.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

// The generated scanner includes the flex header itself.
#ifndef ZSL_SCANNER_IMPLEMENTATION
#undef yyFlexLexer
#define yyFlexLexer zslFlexLexer
#include <FlexLexer.h>
#endif

#include "ZSLValue.h"

class ZSLScanner : public zslFlexLexer {
  public:
    ZSLScanner(FILE* stream, const char* name);
    explicit ZSLScanner(const char* text);
    ZSLScanner(int descriptor, const char* name);
    ~ZSLScanner() override;

    void setBuffered() { buffered = true; }
    // Told, with the seconds waited so far, when a read of the descriptor
    // has waited 10 s, and every minute after that.
    void setSlowInputReport(std::function<void(int)> report) {
        slowInputReport = std::move(report);
    }
    // Leaves on the descriptor or stream what the scanner has read but not
    // matched when a value is complete, so that the next reader starts
    // right after the value.
    void giveBackUnmatched();
    int yylex() override;
    ZSLValue value() const { return currentValue; }
    void LexerError(const char* message) override;
    // The first syntax error since the last clearErrors, as logged
    // ("Syntax error in NAME, line N: ..."); empty when there was none.
    const std::string& firstError() const { return firstError_; }
    void clearErrors() { firstError_.clear(); }

  protected:
    int LexerInput(char* buf, int max) override;

  private:
    void waitForInput();
    enum class Peeking { undecided, pipe, seekable, none };
    int readDescriptor(char* buf, int max);
    int readStream(char* buf, int max);
    void decidePeeking();
    bool take(size_t n);
    bool growLiteral(size_t more);
    bool appendLiteral(const char* bytes, size_t n);
    template <class Belongs> char* runEnd(Belongs belongs);
    void passRun(char* to);
    bool appendPlainRun();
    void skipBlankRun();
    void unexpected(char c);
    void keepCommentRun(char stop);
    void replayComment(size_t skip);
    void startLongName(const char* text, bool quoted);
    void keepNameRun();
    int finishLongName();
    void setValue(ZSLValue v) { currentValue = std::move(v); }
    void setSymbol(const char* name, bool quoted) {
        setValue(ZSLValue(new ZSLSymbolRep(name, quoted)));
    }

    std::string inputName;
    const char* text = nullptr;
    FILE* stream = nullptr;
    int descriptor = -1;
    ZSLValue currentValue = ZSLValue(ZSLNull());
    char* literalWrite = nullptr;
    char* literalBuffer = nullptr;
    int literalCapacity = 0;
    bool buffered = false;
    std::function<void(int)> slowInputReport;
    Peeking peeking = Peeking::undecided;
    int peekPipe[2] = {-1, -1};
    // Bytes handed to the scanner that are still on the descriptor.
    size_t untaken = 0;
    // The comment being skipped, kept in case the input ends inside it; the
    // text then read again, and whether the input's end comes after it.
    std::string comment;
    std::string replay;
    size_t replayAt = 0;
    bool replayed = false;
    bool endAfterReplay = false;
    // A name longer than one match, gathered.
    std::string longName;
    bool longNameQuoted = false;
    std::string firstError_;

  public:
    // For tests of the literal buffer's growth.
    int literalBufferCapacity() const { return literalCapacity; }
};
