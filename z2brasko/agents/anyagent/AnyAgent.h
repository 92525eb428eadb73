// The generic file agent behind "anyagent": a script describes a file or a
// command's output and its syntax, and the agent answers with the text
// parsed into values, the raw lines, or writes a value back as text.
#pragma once

#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "AnyAgentSyntax.h"
#include "SCRAgent.h"

class AnyAgent : public SCRAgent {
  public:
    ZSLValue Read(const ZSLPath& path) override;
    ZSLValue Write(const ZSLPath& path, const ZSLValue& value) override;
    ZSLValue Dir(const ZSLPath& path) override;
    ZSLValue otherCommand(const ZSLTerm& term) override;

    // The source's lines (an empty list for a missing or unreadable file,
    // null on other failures); an unchanged file is not read again.
    ZSLList readFile();
    // The parse result, from the cache while it is valid; with newLines
    // those lines replace the kept ones and are parsed.
    ZSLValue validateCache(const ZSLList& newLines);
    ZSLValue readValueByPath(const ZSLValue& data, const ZSLPath& path);

  private:
    ZSLValue description(const ZSLTermRep* term);
    ZSLValue writeLine(const ZSLPath& path, const ZSLValue& value);
    ZSLValue writeSource(const ZSLPath& path, const ZSLValue& value);
    ZSLValue replaceSource(const std::string& text, const ZSLValue& value);

    // A parse of other lines than the agent's own: the agent's lines, cache
    // and parser state stay as they were.
    struct ScratchParse {
        ZSLValue value{ZSLNull()};
        int unreadLine = -1;
        // The comment lines, each with the number of other lines before it.
        std::vector<std::pair<int, std::string>> comments;
    };
    ScratchParse parseScratch(const ZSLList& scratchLines);
    bool isComment(const std::string& text) const;

    // The syntax language: the parse of lines by syntax (AnyAgentParser.cpp)
    // and the way back from a value to text (AnyAgentWriter.cpp).
    ZSLValue parseSource();
    ZSLValue parseData(AnyAgentCursor& cursor, const ZSLValue& description, bool quiet);
    const std::string* getLine();
    ZSLValue parseElement(AnyAgentElement element, const ZSLTermRep* term, AnyAgentCursor& cursor,
                          bool quiet);
    ZSLValue parseChoice(AnyAgentCursor& cursor, const ZSLTermRep* term, bool quiet);
    ZSLValue parseSequence(AnyAgentCursor& cursor, const ZSLTermRep* term, bool quiet);
    ZSLValue parseList(AnyAgentCursor& cursor, const ZSLTermRep* term, bool quiet);
    ZSLValue parseTuple(AnyAgentCursor& cursor, const ZSLTermRep* term, bool quiet);
    std::string restOfLine(const AnyAgentCursor& cursor) const;
    void noteRead(const AnyAgentCursor& cursor);
    // How far the parse has taken its input, to be put back when an attempt
    // that took some of it fails.
    std::pair<int, size_t> readMark() const { return {readLine, readPos}; }
    void restoreReadMark(const std::pair<int, size_t>& mark) {
        readLine = mark.first;
        readPos = mark.second;
    }
    int firstUnreadLine() const;

    ZSLValue findSyntax(const ZSLValue& description, const ZSLPath& path);
    std::string unparseData(const ZSLValue& description, const ZSLValue& value);
    std::string unparseElement(AnyAgentElement element, const ZSLTermRep* term,
                               const ZSLValue& value);
    std::string unparseList(const ZSLTermRep* term, const ZSLValue& value);
    std::string unparseTuple(const ZSLTermRep* term, const ZSLValue& value);

    bool described = false;
    bool sourceIsCommand = false;
    std::string source;
    std::string commentChars;
    bool readOnly = true;
    ZSLValue syntax{ZSLNull()};
    ZSLValue data{ZSLNull()};
    bool stale = true;
    ZSLList lines{ZSLNull()};
    time_t sourceTime = 0;
    // The parser's position and its pending map keys and values.
    int linePos = -1;
    std::vector<std::string> nameStack;
    std::vector<ZSLValue> valueStack;
    bool continueMark = false;
    // How far the last parse took its input (line and place in it), and
    // the first line it left unread, -1 when none.
    int readLine = -1;
    size_t readPos = 0;
    int unreadLine = -1;
    // Z2DEBUG, asked once per parse or write instead of once per step.
    bool tracing = false;
};

// Appends the lines of text, each with its line feed and cut into pieces
// as the agent reads a file.
void anyAgentAddPieces(ZSLList& pieces, const char* text, size_t length);

// Level-0 entries of this agent embed whole descriptions and data: they are
// formatted only when they will be written.
bool anyAgentTracing();
