// lannet: reprints a kernel configuration menu script with the prompts
// replaced by the titles a help file gives for their symbols.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <sys/types.h>
#include <unordered_map>
#include <utility>
#include <vector>

namespace lannet {

enum class Kind {
    Bool,
    BeginMenu,
    Choice,
    Comment,
    CallCbc,
    DefineBool,
    DefineString,
    DepTristate,
    Else,
    EndMenu,
    Fi,
    Hex,
    If,
    Int,
    MainMenuName,
    RunFunction,
    Source,
    String,
    Separator,
    ShowFile,
    Then,
    Tristate,
    Unset,
    ChoiceItem,
};

// Raised after a syntax error has been reported; the program then ends with 1.
struct SyntaxError {};

// Closes what it holds, except standard input.
struct FileCloser {
    void operator()(FILE* f) const {
        if (f != nullptr && f != stdin) std::fclose(f);
    }
};
using FileHandle = std::unique_ptr<FILE, FileCloser>;

struct HelpEntry {
    std::string symbol;
    std::string label;
};

class Translator {
  public:
    explicit Translator(FILE* out) : out_(out) {}

    // Reads the help file; one that cannot be opened is a syntax error.
    void readHelp(const std::string& name);
    void readHelp(FILE* in);
    // Converts a script ("-" is standard input) and the scripts it sources.
    void doSource(const std::string& name);
    // Converts an open script; name is what errors report.
    void convert(FILE* in, const std::string& name);
    void tokenizeLine(const std::string& line);

    const std::vector<HelpEntry>& helpList() const { return helpList_; }

  private:
    [[noreturn]] void syntaxError(const std::string& message);
    FILE* openFile(const std::string& name, bool script);

    // A command without a label (source, then, unset) or one refused;
    // true when the line is done.
    bool putPlainCommand(Kind kind, const std::string& s, size_t pos);
    // The words after a command, its label translated.
    void putArguments(Kind kind, const std::string& s, size_t& pos);
    void putChoice(const std::string& s, size_t& pos);
    const std::string* translatedLabel(const std::string& symbol) const;
    void printTranslatedLabel(const std::string& symbol, const std::string* text, char quote);
    void printLabel(const std::string& s);
    void put(const std::string& s) { std::fwrite(s.data(), 1, s.size(), out_); }
    void put(char c) { fputc_unlocked(c, out_); }

    // Word readers over the line being converted, starting at pos.
    std::string getString(const std::string& line, size_t& pos);
    bool getQString(const std::string& line, size_t& pos, std::string& text,
                    char* quoteUsed = nullptr);

    FILE* out_;
    std::vector<HelpEntry> helpList_;
    // First entry for each symbol, so lookups stay fast on large help files.
    std::unordered_map<std::string, size_t> firstEntry_;
    Kind lastKind_ = Kind::Else;
    bool haveLast_ = false;
    // Named scripts being read, outermost first: a script that sources one of
    // them again would be converted without end.
    std::vector<std::pair<dev_t, ino_t>> reading_;
    std::string currentFile_ = "<unknown file>";
    int lineno_ = 0;
};

} // namespace lannet
