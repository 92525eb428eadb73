// Translation of locale values through the message catalogues under
// /lib/Zarn2/locale.
#include "Z2Translator.h"

#include <clocale>
#include <cstdlib>
#include <libintl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "MessageCatalogue.h"
#include "Z2Log.h"
#include "ZSLBlock.h"

// Replaces locale values inside any nested value by their texts from gettext catalogues.
// Z2TranslatedServer sends requests through Z2TranslatorComponent before its real server sees
// them; answers come back untranslated. SetLanguage and SetModulename only store a name and set
// changed_, and the next locale value to be translated then renews the binding. The language and
// module names, changed_ and bound_ are the state that links these steps.
extern "C" int _nl_msg_cat_cntr;

namespace {
const char* const localeDirectory = "/lib/Zarn2/locale";

bool isTermNamed(const ZSLValue& v, const char* name) {
    return v->isTerm() && static_cast<ZSLTermRep*>(v.rep())->name() == name;
}

// The caller must have made sure that v is a term. Null stands for a wrong argument count or a
// non-string argument, and evaluate then keeps the old setting.
ZSLValue singleStringArgument(const ZSLValue& v) {
    ZSLTermRep* t = static_cast<ZSLTermRep*>(v.rep());
    if (t->size() != 1 || !t->at(0)->isString()) return ZSLValue(ZSLNull());
    return t->at(0);
}
} // namespace

ZSLValue Z2TranslatorComponent::evaluate(const ZSLValue& value) {
    if (!value.isNull()) {
        bool language = isTermNamed(value, "SetLanguage");
        if (language || isTermNamed(value, "SetModulename")) {
            ZSLValue s = singleStringArgument(value);
            if (!s.isNull()) {
                (language ? language_ : moduleName_) = static_cast<ZSLStringRep*>(s.rep())->value();
                changed_ = true;
            }
        }
    }
    // The setting terms are passed on as well, so a wrapped server also receives SetLanguage and
    // SetModulename.
    return translate(value);
}

void Z2TranslatorComponent::renewBinding() {
    std::string file =
        std::string(localeDirectory) + "/" + language_ + "/LC_MESSAGES/" + moduleName_ + ".mo";
    struct stat st;
    // This check only feeds the log. A missing file does not clear bound_, and gettext then
    // returns the message itself.
    if (stat(file.c_str(), &st) != 0)
        logMessage(0, "translator", 5, "translation module is probably missing <%s>", file.c_str());
    // Only C and C.UTF-8 may exist; C.UTF-8 still lets LANGUAGE choose the
    // catalogue, while plain C would make gettext ignore it.
    if (!setlocale(LC_MESSAGES, language_.c_str())) setlocale(LC_MESSAGES, "C.UTF-8");
    // The C library would follow a damaged table offset out of the file.
    bound_ = true;
    // One damaged file is enough to switch off translation for the whole module, while files that
    // do not exist are passed over. The flag is set afresh on each renewal, so another module or
    // language can be translated again.
    for (const std::string& f : catalogueFiles(localeDirectory, language_, moduleName_)) {
        std::string why;
        if (access(f.c_str(), F_OK) != 0 || isSoundMessageCatalogue(f, why)) continue;
        // Once per catalogue: the binding is renewed at every module change.
        if (damagedReported_.insert(f).second)
            logMessage(2, "translator", 6, "message catalogue %s %s: not used", f.c_str(),
                       why.c_str());
        bound_ = false;
    }
    if (bound_) {
        bindtextdomain(moduleName_.c_str(), localeDirectory);
        // The texts are shown as UTF-8 whatever the process's LC_CTYPE; in
        // the "C" locale the library would turn every other letter into "?".
        bind_textdomain_codeset(moduleName_.c_str(), "UTF-8");
    }
    // gettext prefers LANGUAGE to the locale's own name when it looks for a catalogue, provided
    // the locale is not plain C.
    setenv("LANGUAGE", language_.c_str(), 1);
    // Raising this counter tells GNU gettext that its cached lookups are out of date; otherwise
    // texts in the former language could still be returned.
    ++_nl_msg_cat_cntr;
    logMessage(0, "translator", 4, "change language to %s and module to %s", language_.c_str(),
               moduleName_.c_str());
    changed_ = false;
}

ZSLValue Z2TranslatorComponent::localise(const ZSLValue& locale) {
    // Renewing here, and not in evaluate, means that a language change followed by a module change
    // costs one renewal, made when a text is first needed.
    if (changed_) renewBinding();
    ZSLString text = static_cast<ZSLLocaleRep*>(locale.rep())->value();
    const char* msgid = text->valueCString();
    // gettext answers an empty message with the catalogue's header entry, which must not show up
    // as a text.
    if (!*msgid) return ZSLString("");
    // With a damaged catalogue the untranslated message is returned and the library is not called
    // at all.
    if (!bound_) return ZSLString(msgid);
    return ZSLString(dcgettext(moduleName_.c_str(), msgid, LC_MESSAGES));
}

// Builds new containers and leaves the given value as it was. For a term holding a list with one
// locale value, it calls itself for the list, then for the locale, and puts the resulting string
// in the same position. Kinds without a case are returned as they are.
ZSLValue Z2TranslatorComponent::translate(const ZSLValue& value) {
    if (value.isNull()) return value;
    switch (value->kind()) {
    case ZT_LOCALE:
        return localise(value);
    case ZT_LIST: {
        ZSLListRep* l = static_cast<ZSLListRep*>(value.rep());
        ZSLList out;
        out->reserve(l->size());
        for (int i = 0; i < l->size(); ++i)
            out->add(translate(l->at(i)));
        return out;
    }
    case ZT_TERM: {
        ZSLTermRep* t = static_cast<ZSLTermRep*>(value.rep());
        ZSLTerm out(t->symbol());
        out->reserve(t->size());
        for (int i = 0; i < t->size(); ++i)
            out->add(translate(t->at(i)));
        return out;
    }
    case ZT_MAP: {
        ZSLMapRep* m = static_cast<ZSLMapRep*>(value.rep());
        ZSLMap out;
        // Only the values are translated; keys stay as they are so that lookups still find them.
        for (int i = 0; i < m->size(); ++i)
            out->add(m->keyAt(i), translate(m->valueAt(i)));
        return out;
    }
    case ZT_BLOCK:
        return translateBlock(value);
    default:
        return value;
    }
}

ZSLValue Z2TranslatorComponent::translateBlock(const ZSLValue& value) {
    ZSLBlockRep* b = static_cast<ZSLBlockRep*>(value.rep());
    ZSLBlock body;
    // Null until the block type is known. The statements are then added to result in their old
    // order, whichever kind of block it became.
    ZSLBlock result(ZSLNull{});
    switch (b->blocktype()) {
    case 0:
        result = body;
        break;
    case 1:
        result = ZSLWhileBlock(body, translate(static_cast<ZSLWhileBlockRep*>(b)->condition()));
        break;
    case 2: {
        ZSLDoWhileBlockRep* d = static_cast<ZSLDoWhileBlockRep*>(b);
        result = ZSLDoWhileBlock(body, translate(d->condition()), d->isRepeatUntil());
        break;
    }
    default:
        logMessage(5, "translator", 2, "Unknown block type %d", b->blocktype());
        // A block of an unknown type goes back whole and untranslated, as it could not be rebuilt.
        return value;
    }
    for (int i = 0; i < b->size(); ++i) {
        const ZSLStatement& s = b->statement(i);
        ZSLStatementRep* r = s.rep();
        switch (r->statementtype()) {
        case 0:
            result->add(ZSLEvaluationStatement(
                translate(static_cast<ZSLEvaluationStatementRep*>(r)->value())));
            break;
        case 3:
            result->add(
                ZSLReturnStatement(translate(static_cast<ZSLReturnStatementRep*>(r)->value())));
            break;
        case 4: {
            ZSLIfThenElseStatementRep* f = static_cast<ZSLIfThenElseStatementRep*>(r);
            ZSLBlock elsePart = f->elsePart();
            ZSLValue thenT = translate(f->thenPart());
            // Keeps a missing else part missing. The casts to ZSLBlockRep below hold because
            // translating a block gives a block again, even for an unknown type.
            ZSLValue elseT = elsePart.isNull() ? ZSLValue(ZSLNull()) : translate(elsePart);
            result->add(ZSLIfThenElseStatement(translate(f->condition()),
                                               ZSLBlock(static_cast<ZSLBlockRep*>(thenT.rep())),
                                               ZSLBlock(static_cast<ZSLBlockRep*>(elseT.rep()))));
            break;
        }
        case 1:
        case 2:
            result->add(s);
            break;
        default:
            logMessage(5, "translator", 3, "Unknown statment type %d", r->statementtype());
            // An unknown statement is kept untranslated, so the rebuilt block has as many
            // statements as the old one.
            result->add(s);
            break;
        }
    }
    return result;
}

// Takes ownership of both components.
Z2TranslatedServer::Z2TranslatedServer(Z2Component* server, Z2Component* translator)
    : server_(server), translator_(translator) {}

Z2TranslatedServer::~Z2TranslatedServer() {
    // The server goes before the translator; the members' reverse declaration order would do the
    // opposite.
    server_.reset();
    translator_.reset();
}

ZSLValue Z2TranslatedServer::evaluate(const ZSLValue& value) {
    if (!started_) {
        // The language is asked for once, before the first request is translated. If the server
        // answers null or something other than a string, the translator ignores the setting and
        // its language stays unchanged.
        started_ = true;
        ZSLValue language = server_->evaluate(ZSLTerm("GetLanguage", false));
        ZSLTerm set("SetLanguage", false);
        set->add(language.isNull() ? ZSLValue(ZSLVoid()) : language);
        translator_->evaluate(set);
    }
    return server_->evaluate(translator_->evaluate(value));
}

namespace {
class Z2CCTranslator : public Z2ComponentCreator {
  public:
    Z2CCTranslator() : Z2ComponentCreator(0) {}
    Z2Component* create(const char* name) override {
        return std::string(name) == "translator" ? new Z2TranslatorComponent() : nullptr;
    }
    bool isServerCreator() override { return true; }
};
Z2CCTranslator translatorCreator;
} // namespace
