// ZSLParser: reads one ZSL value per parse() from a text, a stream or a file
// descriptor.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "ZSLValue.h"

class ZSLScanner;

class ZSLParser {
  public:
    ZSLParser();
    ZSLParser(FILE* stream, const char* name);
    explicit ZSLParser(const char* text);
    ZSLParser(int descriptor, const char* name);
    ZSLParser(const ZSLParser&) = delete;
    ZSLParser& operator=(const ZSLParser&) = delete;
    ~ZSLParser();

    void setInput(FILE* stream, const char* name);
    void setInput(const char* text);
    void setInput(int descriptor, const char* name);
    void setBuffered();
    // See ZSLScanner::setSlowInputReport.
    void setSlowInputReport(std::function<void(int)> report);

    // The next value of the input; a null handle at the end of the input,
    // after a syntax error (logged) or when no input is set.
    ZSLValue parse();
    // The first syntax error of the last parse (as logged), or empty.
    std::string firstError() const;

  private:
    void replaceScanner(ZSLScanner* scanner);

    ZSLScanner* scanner = nullptr;
    bool buffered = false;
    std::function<void(int)> slowInputReport;
};
