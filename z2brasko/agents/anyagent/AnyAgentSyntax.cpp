// The seam of AnyAgent's syntax language.  Until the language is built a
// parse fails, as it does for an empty source, and nothing can be written.
#include "AnyAgent.h"

ZSLValue AnyAgent::parseSource() {
    return ZSLValue(ZSLNull());
}

ZSLValue AnyAgent::findSyntax(const ZSLValue&, const ZSLPath&) {
    return ZSLValue(ZSLNull());
}

std::string AnyAgent::unparseData(const ZSLValue&, const ZSLValue&) {
    return std::string();
}
