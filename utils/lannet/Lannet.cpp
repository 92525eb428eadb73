// The help-file reader, the script tokenizer and the label printer of lannet.
#include "Lannet.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/stat.h>

namespace lannet {

namespace {

struct Keyword {
    const char* word;
    Kind kind;
};

// Tried in this order; the keyword only has to begin the line.
const Keyword kKeywords[] = {
    {"bool", Kind::Bool},
    {"beginmenu", Kind::BeginMenu},
    {"choice", Kind::Choice},
    {"comment", Kind::Comment},
    {"call_cbc", Kind::CallCbc},
    {"define_bool", Kind::DefineBool},
    {"define_string", Kind::DefineString},
    {"dep_tristate", Kind::DepTristate},
    {"else", Kind::Else},
    {"endmenu", Kind::EndMenu},
    {"fi", Kind::Fi},
    {"hex", Kind::Hex},
    {"if", Kind::If},
    {"int", Kind::Int},
    {"mainmenu_name", Kind::MainMenuName},
    {"run_function", Kind::RunFunction},
    {"source", Kind::Source},
    {"string", Kind::String},
    {"separator", Kind::Separator},
    {"show_file", Kind::ShowFile},
    {"then", Kind::Then},
    {"tristate", Kind::Tristate},
    {"unset", Kind::Unset},
};

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

void skipBlanks(const std::string& s, size_t& pos) {
    while (pos < s.size() && isBlank(s[pos]))
        ++pos;
}

bool startsWith(const std::string& s, const char* prefix) {
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

// Reads one line without its line end; false at the end of the file and
// for a last line that has no line end.
bool readLine(FILE* in, std::string& line) {
    static char* buf = nullptr;
    static size_t cap = 0;
    line.clear();
    errno = 0;
    ssize_t n = getline(&buf, &cap, in);
    if (n < 0) {
        if (errno == ENOMEM) throw std::bad_alloc();
        return false;
    }
    if (buf[n - 1] != '\n') return false;
    line.assign(buf, static_cast<size_t>(n - 1));
    return true;
}

// A directory opens but reads nothing: it does not count as a file.
FILE* openReadable(const std::string& name) {
    FILE* f = std::fopen(name.c_str(), "r");
    struct stat st;
    if (f != nullptr && fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(f);
        return nullptr;
    }
    return f;
}

} // namespace

void Translator::syntaxError(const std::string& message) {
    std::fflush(out_);
    std::fprintf(stderr, "file: %s, line: %d, %s\n", currentFile_.c_str(), lineno_,
                 message.c_str());
    throw SyntaxError{};
}

FILE* Translator::openFile(const std::string& name, bool script) {
    // Only a script may come from standard input; a help file named "-" is a file.
    if (script && name == "-") return stdin;
    FILE* f = openReadable(name);
    if (f == nullptr) f = openReadable("../" + name);
    if (f == nullptr) syntaxError("unable to open " + name);
    return f;
}

void Translator::readHelp(const std::string& name) {
    FileHandle in(openFile(name, false));
    readHelp(in.get());
}

void Translator::readHelp(FILE* in) {
    std::string line, previous;
    while (readLine(in, line)) {
        if (startsWith(line, "WV_") || startsWith(line, "CONFIG_") || startsWith(line, "MENU_")) {
            HelpEntry e{line, previous};
            // The menu quotes its labels; a quote of the help text must not end them.
            for (char& c : e.label)
                if (c == '\'') c = '\xb4';
            firstEntry_.emplace(e.symbol, helpList_.size());
            helpList_.push_back(std::move(e));
        }
        previous.swap(line);
    }
}

void Translator::doSource(const std::string& name) {
    FileHandle in(openFile(name, true));
    struct stat st;
    bool named = in.get() != stdin && fstat(fileno(in.get()), &st) == 0;
    if (named) {
        for (const auto& r : reading_)
            if (r.first == st.st_dev && r.second == st.st_ino)
                syntaxError("recursive source of " + name);
        reading_.emplace_back(st.st_dev, st.st_ino);
    }
    convert(in.get(), name);
    if (named) reading_.pop_back();
}

void Translator::convert(FILE* in, const std::string& name) {
    std::string savedFile = currentFile_;
    int savedLine = lineno_;
    currentFile_ = name;
    lineno_ = 0;
    std::string line, more;
    while (readLine(in, line)) {
        ++lineno_;
        bool complete = true;
        // A trailing backslash joins the next physical line in its place.
        while (!line.empty() && line.back() == '\\') {
            line.pop_back();
            if (!readLine(in, more)) {
                complete = false;
                break;
            }
            ++lineno_;
            line += more;
        }
        if (!complete) break;
        tokenizeLine(line);
    }
    currentFile_ = savedFile;
    lineno_ = savedLine;
}

std::string Translator::getString(const std::string& line, size_t& pos) {
    size_t start = pos;
    while (pos < line.size() && !isBlank(line[pos]))
        ++pos;
    std::string word = line.substr(start, pos - start);
    if (pos < line.size()) ++pos;
    return word;
}

bool Translator::getQString(const std::string& line, size_t& pos, std::string& text,
                            char* quoteUsed) {
    size_t open = line.find_first_of("'\"", pos);
    if (open == std::string::npos) return false;
    char quote = line[open];
    if (quoteUsed) *quoteUsed = quote;
    size_t close = open + 1;
    while (close < line.size() && !(line[close] == quote && line[close - 1] != '\\'))
        ++close;
    if (close >= line.size()) syntaxError("unterminated quoted string");
    text = line.substr(open + 1, close - open - 1);
    pos = close + 1;
    skipBlanks(line, pos);
    return true;
}

const std::string* Translator::translatedLabel(const std::string& symbol) const {
    auto it = firstEntry_.find(symbol);
    return it == firstEntry_.end() ? nullptr : &helpList_[it->second].label;
}

void Translator::printLabel(const std::string& s) {
    // The configurator evaluates the script with a shell: inside double
    // quotes, \ $ ` and " of a help label would be taken as shell syntax.
    bool dq = s.find('"') != std::string::npos;
    if (dq && s.find('\'') == std::string::npos) {
        put('\'');
        put(s);
        put("' ");
        return;
    }
    put('"');
    for (char c : s) {
        if (c == '\\' || c == '$' || c == '`' || c == '"') put('\\');
        put(c);
    }
    put("\" ");
}

void Translator::printTranslatedLabel(const std::string& symbol, const std::string* text,
                                      char quote) {
    if (const std::string* label = translatedLabel(symbol)) {
        printLabel(*label);
        return;
    }
    // The script's own prompt is shell text already and goes out as it is:
    // in double quotes, or, when it holds a double quote, in the quotes the
    // script gave it (single ones, or double ones around its \").
    static const std::string empty;
    const std::string& t = text ? *text : empty;
    if (t.find('"') == std::string::npos) quote = '"';
    put(quote);
    put(t);
    put(quote);
    put(' ');
}

bool Translator::putPlainCommand(Kind kind, const std::string& s, size_t pos) {
    switch (kind) {
    case Kind::Source:
        skipBlanks(s, pos);
        doSource(s.substr(pos));
        return true;
    case Kind::Then:
        if (!haveLast_ || lastKind_ != Kind::If) syntaxError("bogus 'then'");
        return true;
    case Kind::Unset:
        skipBlanks(s, pos);
        put(s.substr(pos));
        put('\n');
        return true;
    case Kind::Tristate:
    case Kind::DepTristate:
    case Kind::Separator:
        syntaxError("unknown token");
    default:
        return false;
    }
}

void Translator::putChoice(const std::string& s, size_t& pos) {
    std::string prompt;
    char quote = '"';
    bool havePrompt = getQString(s, pos, prompt, &quote);
    std::string list;
    getQString(s, pos, list);
    std::string def = getString(s, pos);
    size_t lp = 0;
    skipBlanks(list, lp);
    getString(list, lp); // label of the first pair
    std::string symbol1 = getString(list, lp);
    if (!list.empty()) printTranslatedLabel(symbol1, havePrompt ? &prompt : nullptr, quote);
    put('\'');
    put(list);
    put("' ");
    put(def);
    // The first pair is kept as an entry of its own.
    lastKind_ = Kind::ChoiceItem;
}

void Translator::putArguments(Kind kind, const std::string& s, size_t& pos) {
    std::string prompt, text;
    char quote = '"';
    switch (kind) {
    case Kind::Bool:
    case Kind::RunFunction: {
        bool have = getQString(s, pos, prompt, &quote);
        std::string symbol = getString(s, pos);
        printTranslatedLabel(symbol, have ? &prompt : nullptr, quote);
        put(symbol);
        put(' ');
        break;
    }
    case Kind::Hex:
    case Kind::Int:
    case Kind::String:
    case Kind::ShowFile: {
        bool have = getQString(s, pos, prompt, &quote);
        std::string symbol = getString(s, pos);
        std::string def = getString(s, pos);
        printTranslatedLabel(symbol, have ? &prompt : nullptr, quote);
        put(symbol);
        put(' ');
        put(def);
        break;
    }
    case Kind::Comment: {
        std::string symbol = getString(s, pos);
        bool have = getQString(s, pos, text, &quote);
        put(symbol);
        put(' ');
        printTranslatedLabel(symbol, have ? &text : nullptr, quote);
        break;
    }
    case Kind::BeginMenu:
    case Kind::MainMenuName: {
        std::string symbol = getString(s, pos);
        bool have = getQString(s, pos, text, &quote);
        printTranslatedLabel(symbol, have ? &text : nullptr, quote);
        break;
    }
    case Kind::Choice:
        putChoice(s, pos);
        break;
    case Kind::DefineBool: {
        std::string symbol = getString(s, pos);
        std::string value = getString(s, pos);
        if (value.empty() || std::strchr("nNyYmM", value[0]) == nullptr)
            syntaxError("unknown define_bool value");
        put(symbol);
        put(' ');
        put(value[0]);
        break;
    }
    case Kind::DefineString: {
        std::string symbol = getString(s, pos);
        getQString(s, pos, text);
        put(symbol);
        put(" '");
        put(text);
        put("'\n");
        break;
    }
    case Kind::If:
    case Kind::CallCbc:
        put(s.substr(pos));
        put('\n');
        break;
    default: // else, fi, endmenu
        break;
    }
}

void Translator::tokenizeLine(const std::string& line) {
    size_t pos = 0;
    skipBlanks(line, pos);
    if (pos >= line.size() || line[pos] == '#') return;
    std::string rest = line.substr(pos);

    const Keyword* kw = nullptr;
    for (const Keyword& k : kKeywords) {
        if (startsWith(rest, k.word)) {
            kw = &k;
            break;
        }
    }
    if (kw == nullptr) syntaxError("unknown command");
    put(kw->word);
    put(' ');
    pos = std::strlen(kw->word);
    const std::string& s = rest;
    if (putPlainCommand(kw->kind, s, pos)) return;

    haveLast_ = true;
    lastKind_ = kw->kind;
    skipBlanks(s, pos);
    putArguments(kw->kind, s, pos);
    put('\n');
}

} // namespace lannet
