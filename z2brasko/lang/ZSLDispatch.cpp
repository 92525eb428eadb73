// Name table of the special forms and builtins.
#include "ZSLDispatch.h"

#include <mutex>
#include <string_view>
#include <unordered_map>

namespace {
// Turns names into numbers, so that later comparisons are between integers: fixed dispatch codes
// for the special forms and builtins, and running numbers for interned names. The dispatch table
// is built at the first call and only read afterwards, so lookups take no lock, while the intern
// map grows and is guarded by a mutex. Its string_view keys point at literals, which live as long
// as the program.
const std::unordered_map<std::string_view, int>& table() {
    static const std::unordered_map<std::string_view, int> names = {
        {"%deepquote", DC_DEEPQUOTE},
        {"%logand", DC_LOGAND},
        {"%logor", DC_LOGOR},
        {"%assign", DC_ASSIGN},
        {"%define", DC_DEFINE},
        {"_debug", DC_DEBUG},
        {"_dump_definitions", DC_DUMP_DEFINITIONS},
        {"list", DC_LIST},
        {"%equal", DC_EQUAL},
        {"%neq", DC_NEQ},
        {"%st", DC_ST},
        {"%gt", DC_GT},
        {"%se", DC_SE},
        {"%ge", DC_GE},
        {"%plus", DC_PLUS},
        {"%minus", DC_MINUS},
        {"%negate", DC_NEGATE},
        {"%mult", DC_MULT},
        {"%div", DC_DIV},
        {"%mod", DC_MOD},
        {"%not", DC_NOT},
        {"%and", DC_AND},
        {"%or", DC_OR},
        {"is", DC_IS},
        {"select", DC_SELECT},
        {"lookup", DC_LOOKUP},
        {"contains", DC_CONTAINS},
        {"setcontains", DC_SETCONTAINS},
        {"size", DC_SIZE},
        {"haskey", DC_HASKEY},
        {"add", DC_ADD},
        {"union", DC_UNION},
        {"foreach", DC_FOREACH},
        {"filter", DC_FILTER},
        {"maplist", DC_MAPLIST},
        {"flatten", DC_FLATTEN},
        {"sort", DC_SORT},
        {"toset", DC_TOSET},
        {"tointeger", DC_TOINTEGER},
        {"tofloat", DC_TOFLOAT},
        {"tostring", DC_TOSTRING},
        {"topath", DC_TOPATH},
        {"crypt", DC_CRYPT},
        {"substring", DC_SUBSTRING},
        {"findfirstnotof", DC_FINDFIRSTNOTOF},
        {"tolower", DC_TOLOWER},
        {"toascii", DC_TOASCII},
        {"filterchars", DC_FILTERCHARS},
        {"eval", DC_EVAL},
        {"symbolof", DC_SYMBOLOF},
        {"sleep", DC_SLEEP},
        {"sformat", DC_SFORMAT},
        {"z2log", DC_Z2LOG},
    };
    return names;
}
} // namespace

int zslLookUpDispatchCode(const ZSLSymbolRep* symbol) {
    auto it = table().find(symbol->symbol());
    // A miss is stored too: DC_NONE is 0, and zslDispatchCode comes here only for a negative code,
    // so an ordinary name is searched for once per symbol object.
    symbol->dispatchCode = it == table().end() ? DC_NONE : it->second;
    return symbol->dispatchCode;
}

int zslInternName(const std::string& name) {
    static std::mutex lock;
    static std::unordered_map<std::string, int> ids;
    std::lock_guard<std::mutex> guard(lock);
    // The size is taken before the insertion, so new names get 0, 1, 2 and so on without gaps. For
    // a known name emplace changes nothing and the entry found keeps its first number. Entries
    // must never be erased, or a later name could get a number still in use.
    auto [it, inserted] = ids.emplace(name, static_cast<int>(ids.size()));
    return it->second;
}
