// Id paths, widget search, value collection and the widget commands that
// every widget class shares.
#include "ZWidget.h"

#include "ZGui.h"

ZWidget::ZWidget(ZGui* gui, const ZSLValue& id, void* widgetRep)
    : gui_(gui), id_(id), widgetRep_(widgetRep) {}

// The base class frees neither the interface nor widgetRep_; it only holds the pointers.
ZWidget::~ZWidget() = default;

ZSLTerm ZWidget::idTerm() const {
    // An id that is not a term counts as no id for the search and for the paths.
    if (id_.isNull() || !id_->isTerm()) return ZSLTerm(ZSLNull());
    return ZSLTerm(static_cast<ZSLTermRep*>(id_.rep()));
}

ZSLTerm ZWidget::appendIdPath(const ZSLTerm& prefix, const ZSLTerm& id) {
    if (id.isNull() || id->size() == 0) return prefix;
    if (prefix.isNull()) return id;
    // The joined path keeps the prefix's name: a prefix with components 1, 2 and an id with
    // component 3 give a term of the prefix's name with 1, 2, 3.
    ZSLTerm path(prefix->symbol());
    path->reserve(prefix->size() + id->size());
    for (int i = 0; i < prefix->size(); ++i)
        path->add(prefix->at(i));
    for (int i = 0; i < id->size(); ++i)
        path->add(id->at(i));
    return path;
}

namespace {
bool sameComponent(const ZSLValue& a, const ZSLValue& b) {
    // Components are equal when their text forms are, whatever their types. pathText builds on the
    // same text forms, so searching and changing values agree on what matches.
    return a.toString() == b.toString();
}

// An id path as the search compares it: its components' text forms (the
// term's name and quoting left out).
std::string pathText(const ZSLValue& path) {
    // A path that is no term is its own text, so a map key given as a bare value finds the widget
    // whose path has just that one component.
    if (path.isNull() || !path->isTerm()) return path.isNull() ? std::string() : path.toString();
    const auto* term = static_cast<const ZSLTermRep*>(path.rep());
    std::string text;
    for (int i = 0; i < term->size(); ++i) {
        // The separator keeps component borders apart: without it, the components 1, 23 and 12, 3
        // would both read 123.
        if (i > 0) text += '\x1f';
        text += term->at(i).toString();
    }
    return text;
}
} // namespace

bool ZWidget::matchIdPrefix(const ZSLTerm& searched, const ZSLTerm& widgetId, ZSLTerm& rest) {
    // A widget without an id uses up nothing of the path, so its children are searched with the
    // whole of it.
    if (widgetId.isNull()) {
        rest = searched;
        return true;
    }
    if (searched.isNull() || searched->size() < widgetId->size()) return false;
    for (int i = 0; i < widgetId->size(); ++i)
        if (!sameComponent(searched->at(i), widgetId->at(i))) return false;
    if (searched->size() == widgetId->size()) {
        rest = ZSLTerm(ZSLNull());
        return true;
    }
    // Only the unmatched tail goes on: searching 1, 2, 3 in a widget with id 1 leaves 2, 3 for its
    // children. When the result is false, rest is left untouched.
    ZSLTerm r(searched->symbol());
    for (int i = widgetId->size(); i < searched->size(); ++i)
        r->add(searched->at(i));
    rest = r;
    return true;
}

// Searches depth first, each level removing its own id from the path. For the path 1, 2, a frame
// with id 1 does not match as a whole, passes 2 on, and its child with id 2 returns itself. Among
// duplicate ids the first in child order wins.
ZWidget* ZWidget::findWidget(const ZSLTerm& searched) {
    ZSLTerm own = idTerm();
    if (!own.isNull() && !searched.isNull() && own->size() == searched->size()) {
        bool same = true;
        for (int i = 0; i < own->size() && same; ++i)
            same = sameComponent(own->at(i), searched->at(i));
        if (same) return this;
    }
    std::vector<ZWidget*> kids = children();
    ZSLTerm rest{ZSLNull()};
    if (kids.empty() || !matchIdPrefix(searched, own, rest)) return nullptr;
    for (ZWidget* child : kids)
        if (ZWidget* found = child->findWidget(rest)) return found;
    return nullptr;
}

void ZWidget::queryValues(const ZSLTerm& prefix) {
    ZSLTerm own = idTerm();
    ZSLTerm path = appendIdPath(prefix, own);
    // A widget without an id is not asked for its value, but its children still are, under the
    // unchanged prefix.
    if (!own.isNull()) {
        ZSLValue value = getValue();
        if (!value.isNull()) gui_->storeQueriedValue(path, value);
    }
    for (ZWidget* child : children())
        child->queryValues(path);
}

void ZWidget::changeValues(const ZSLTerm& prefix, const ZSLMap& values) {
    if (values.isNull()) return;
    // The map finds a term key by a scan of all of them: one index by the
    // keys' text forms (how ids are matched) serves the whole tree instead.
    ValuesByPath byPath;
    byPath.reserve(static_cast<size_t>(values->size()));
    for (int i = 0; i < values->size(); ++i)
        byPath.emplace(pathText(values->keyAt(i)), values->valueAt(i));
    changeValuesByPath(prefix, byPath);
}

void ZWidget::changeValuesByPath(const ZSLTerm& prefix, const ValuesByPath& values) {
    ZSLTerm key = appendIdPath(prefix, idTerm());
    if (!key.isNull()) {
        auto found = values.find(pathText(ZSLValue(key)));
        if (found != values.end()) setValue(found->second);
    }
    // The recursion hands on the finished index and does not go through the virtual changeValues,
    // so an override of that in a child widget is not called from here.
    for (ZWidget* child : children())
        child->changeValuesByPath(key, values);
}

// Disable and Enable act on this widget and then on its whole subtree, while SetFocus and SetLabel
// stop at this widget. The result tells whether this widget knew the command: void if so, null if
// not. The children's results are discarded.
ZSLValue ZWidget::controlWidget(const ZSLValue& command) {
    if (command.isNull() || !command->isTerm()) return ZSLVoid();
    ZSLTermRep* t = static_cast<ZSLTermRep*>(command.rep());
    const std::string& name = t->name();
    ZSLValue result{ZSLNull()};
    if (name == "Disable" || name == "Enable") {
        setEnabling(name == "Enable");
        result = ZSLVoid();
    } else if (name == "SetFocus") {
        setKeyboardFocus();
        return ZSLVoid();
    } else if (name == "SetLabel" && t->size() >= 1) {
        setLabel(t->at(0));
        return ZSLVoid();
    }
    // Commands not recognized above also go down to the children, as does a SetLabel without an
    // argument.
    for (ZWidget* child : children())
        child->controlWidget(command);
    return result;
}
