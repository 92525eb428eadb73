// The widget tree, its focus order (depth-first pre-order, cyclic), the
// default drawing and layout, and children lent to another widget.
#include "NCWidget.h"

#include <sstream>

#include "NCWLayoutBox.h"
#include "createWidget.h"
#include "debugStream.h"

using z2nc::NCursesWindow;

// Keeps widgets in a tree of raw links where each child belongs to its parent: construction
// appends it to the parent's list, destruction takes it out again. The root drives the windows:
// Init drops the old ones, lets the layout settle the rectangles, then creates and paints from the
// top down. The same links give the focus order and the layout's list of children. A loan moves
// the children to another widget, and lentTo and lentFrom record who must let go of them when
// either side is destroyed.
NCWidget::NCWidget(ZGui* gui, const ZSLValue& id, NCWidget* parentWidget)
    : ZWidget(gui, id, this), NCDispatchable(false, false),
      NCLayout(NCSize(1, 1), NCLayout::screenRect().Sze), parent(parentWidget),
      normalAttr(COLOR_PAIR(4)), activeAttr(COLOR_PAIR(5)), passiveAttr(COLOR_PAIR(4)) {
    if (!parent) return;
    // Walking the address of the link rather than the widget lets an empty list and a filled one
    // be extended by the same assignment.
    NCWidget** link = &parent->firstChild;
    while (*link)
        link = &(*link)->nextSibling;
    *link = this;
    NCWidget* root = rootWidget();
    if (root != this) CopyAttributes(*root);
}

NCWidget::~NCWidget() {
    dispatcher.reset();
    // Borrowed children go back before the loop below, which would otherwise delete them with this
    // widget.
    if (lentFrom) GiveChildrenTo(lentFrom);
    if (lentTo) lentTo->Closing(this);
    // Ends because each child's destructor unlinks it, which moves firstChild on to the next
    // sibling.
    while (firstChild)
        delete firstChild;
    unlinkFromParent();
    // The window goes after those of the children, which were created on it; curses wants
    // subwindows deleted first.
    win.reset();
}

void NCWidget::unlinkFromParent() {
    if (!parent) return;
    NCWidget** link = &parent->firstChild;
    while (*link && *link != this)
        link = &(*link)->nextSibling;
    // The link is null when the widget is no longer in its parent's list; then there is nothing to
    // close up.
    if (*link) *link = nextSibling;
    nextSibling = nullptr;
}

NCWidget* NCWidget::rootWidget() {
    NCWidget* root = this;
    while (root->parent)
        root = root->parent;
    return root;
}

void NCWidget::CopyAttributes(const NCWidget& other) {
    normalAttr = other.normalAttr;
    activeAttr = other.activeAttr;
    passiveAttr = other.passiveAttr;
}

// ---------------------------------------------------------------- ZWidget

std::vector<ZWidget*> NCWidget::children() {
    std::vector<ZWidget*> list;
    for (NCWidget* child = firstChild; child; child = child->nextSibling)
        list.push_back(child);
    return list;
}

// Where a setter ends that the concrete widget does not override: the request is logged and
// changes nothing.
void NCWidget::unhandled(const char* operation, const std::string& argument) const {
    debugStream << operation << " " << std::endl;
    debugStream << "***UNHANDLED: " << this << " - " << argument << std::endl;
}

void NCWidget::setValue(const ZSLValue& value) {
    unhandled("setValue", value.toString());
}

void NCWidget::setEnabling(bool on) {
    unhandled("enable", on ? "1" : "0");
}

void NCWidget::setLabel(const ZSLValue& label) {
    unhandled("setLabel", label.toString());
}

void NCWidget::setKeyboardFocus() {
    if (IsSelectable()) SetActive(true);
}

void NCWidget::AddItem(const ZSLTerm& item) {
    unhandled("AddItem", item.toString());
}

// The question climbs until an ancestor overrides this; past the root the answer is null.
void* NCWidget::ButtonGroupFor(ZSLValue& groupId) {
    return parent ? parent->ButtonGroupFor(groupId) : nullptr;
}

// ---------------------------------------------------------------- focus

void NCWidget::SetBackground() {
    // Nothing is lost without a window, as Redraw sets the background again once there is one.
    if (!win) return;
    // Being active outranks being selectable, so passiveAttr is left for widgets that are neither.
    win->bkgdset(IsActive() ? activeAttr : IsSelectable() ? normalAttr : passiveAttr);
}

void NCWidget::SelectableChanged() {
    SetBackground();
    Draw();
}

void NCWidget::ActiveChanged() {
    SetBackground();
    Draw();
}

// The nearest dispatcher counts, beginning with the widget's own, so a subtree can have one to
// itself.
NCDispatcher* NCWidget::Dispatcher() {
    if (dispatcher) return dispatcher.get();
    return parent ? parent->Dispatcher() : nullptr;
}

NCDispatchable* NCWidget::NextDispatchable() {
    if (firstChild) return firstChild;
    // Climbs until some ancestor has a sibling to go on with. With root R, children A and B, and
    // A1 inside A, the order is R, A, A1, B; from B no sibling is found and it starts again at R.
    for (NCWidget* w = this; w; w = w->parent)
        if (w->nextSibling) return w->nextSibling;
    return rootWidget();
}

NCDispatchable* NCWidget::PrevDispatchable() {
    NCWidget* from = this;
    if (parent) {
        if (parent->firstChild == this) return parent;
        from = parent->firstChild;
        while (from->nextSibling != this)
            from = from->nextSibling;
    }
    // The predecessor is the deepest last descendant of the previous sibling: from B it goes to A
    // and down to A1. The root has no sibling and descends from itself, which closes the cycle at
    // B.
    while (from->firstChild) {
        NCWidget* last = from->firstChild;
        while (last->nextSibling)
            last = last->nextSibling;
        from = last;
    }
    return from;
}

// ---------------------------------------------------------------- layout

NCLayout* NCWidget::NextChildLayout(NCLayout* previous) {
    if (!previous) return firstChild;
    return static_cast<NCWidget*>(previous)->nextSibling;
}

bool NCWidget::InitLayout() {
    if (firstChild) {
        setFramed(true);
        // Two columns more than the name for the frame's corners: "NCWidget" needs 8 columns as a
        // leaf and 10 with children.
        minSize() = NCSize(1, static_cast<uint32_t>(typeName.size() + 2));
    } else {
        minSize() = NCSize(1, static_cast<uint32_t>(typeName.size()));
        SetSelectable(true);
    }
    return true;
}

// ---------------------------------------------------------------- windows

bool NCWidget::Init() {
    // The tree is laid out as a whole, so a call on any widget restarts it from the root.
    if (parent) return rootWidget()->Init();
    debugStream << "Init"
                << "+++++" << std::endl;
    debugStream << "Init"
                << " " << this << std::endl;
    if (win) {
        debugStream << "Init"
                    << " "
                    << "DelWin..." << std::endl;
        // CreateWin keeps a window that exists, so the old ones must go or they would keep their
        // old size.
        DelWin();
    }
    debugStream << "Init"
                << " "
                << "Layout::Activate..." << std::endl;
    // Has to come before CheckWin, since CreateWin reads its size and position from rect().
    Activate();
    debugStream << "Init"
                << " "
                << "CheckWin..." << std::endl;
    CheckWin();
    debugStream << "Init"
                << " " << this << std::endl;
    debugStream << "Init"
                << "-----" << std::endl;
    return true;
}

bool NCWidget::CreateWin() {
    if (win) return true;
    const NCRect& r = rect();
    int lines = static_cast<int>(r.Sze.H());
    int columns = static_cast<int>(r.Sze.W());
    int line = static_cast<int>(r.Pos.L());
    int column = static_cast<int>(r.Pos.C());
    // The parent's window must exist by now; CheckWin ensures it by creating from the root down.
    if (parent)
        win = std::make_unique<NCursesWindow>(*parent->Win(), lines, columns, line, column, 'r');
    else
        win = std::make_unique<NCursesWindow>(lines, columns, line, column);
    return true;
}

bool NCWidget::DestroyWin() {
    win.reset();
    return true;
}

bool NCWidget::Redraw() {
    if (!win) return false;
    // Set before the erase, which fills the window with the current background.
    SetBackground();
    win->erase();
    Draw();
    return true;
}

bool NCWidget::Draw() {
    if (!win) return false;
    if (framed()) {
        win->border();
        // Written after the border, whose top line would otherwise overwrite the name.
        win->addstr(0, 1, typeName.c_str());
    } else {
        win->addstr(static_cast<int>(inner().Pos.L()), static_cast<int>(inner().Pos.C()),
                    typeName.c_str());
    }
    return true;
}

void NCWidget::DelWin() {
    // Children first, for their windows lie on this one.
    for (NCWidget* child = firstChild; child; child = child->nextSibling)
        child->DelWin();
    DestroyWin();
}

void NCWidget::CheckWin() {
    CreateWin();
    Redraw();
    for (NCWidget* child = firstChild; child; child = child->nextSibling)
        child->CheckWin();
}

// ---------------------------------------------------------------- children

void NCWidget::CreateChildren(const ZSLTerm& term, int first, bool stretch) {
    if (term.isNull()) return;
    for (int n = first; n < term->size(); ++n) {
        ZSLValue argument = term->value(n);
        // Arguments that are null or no terms are skipped, so plain values may stand among the
        // children.
        if (argument.isNull() || !argument->isTerm()) continue;
        ZSLTerm child(static_cast<ZSLTermRep*>(argument.rep()));
        if (child->symbol().isNull()) continue;
        const std::string& name = child->name();
        // Stretch and Spacing make no widget around their contents; they only set the flag these
        // are created with. The innermost wrapper decides: x in Stretch(Spacing(x)) is created
        // with stretch false.
        if (name == "Stretch") {
            if (child->size() > 0) {
                CreateChildren(child, 0, true);
            } else {
                new NCWStretchBox(gui(), this);
            }
        } else if (name == "Spacing") {
            CreateChildren(child, 0, false);
        } else if (name == "Item") {
            AddItem(child);
        } else {
            createWidget(gui(), this, child, stretch);
        }
    }
}

// ---------------------------------------------------------------- lending

void NCWidget::refused(const char* operation, const std::string& message) const {
    debugStream << operation << " " << std::endl;
    debugStream << message << std::endl;
}

void NCWidget::GetChildrenFrom(NCWidget* other) {
    if (!other) return refused("GetChildrenFrom", "***UNHANDLED: other == (nil)");
    // Only one loan at a time on either side, since one pair of pointers could not undo two.
    if (lentTo || lentFrom) {
        std::ostringstream os;
        os << "***UNHANDLED: " << other << "I'm reparented";
        return refused("GetChildrenFrom", os.str());
    }
    if (other->lentTo || other->lentFrom)
        return refused("GetChildrenFrom", "***UNHANDLED: other reparented");
    other->lentTo = this;
    lentFrom = other;
    while (firstChild)
        delete firstChild;
    // The lender keeps its own firstChild, so both lists show the same widgets; the parent links
    // name the borrower.
    firstChild = other->firstChild;
    for (NCWidget* child = firstChild; child; child = child->nextSibling)
        child->parent = this;
}

void NCWidget::GiveChildrenTo(NCWidget* other) {
    if (!other) return refused("GiveChildrenTo", "***UNHANDLED: other == (nil)");
    if (other != lentFrom)
        return refused("GiveChildrenTo", "***UNHANDLED: other != reparentedfrom");
    // Only the parent links need turning back, because the lender never gave up its firstChild.
    for (NCWidget* child = firstChild; child; child = child->nextSibling)
        child->parent = other;
    // Forgotten here, or this widget's destructor would delete children that are the lender's
    // again.
    firstChild = nullptr;
    other->lentTo = nullptr;
    lentFrom = nullptr;
}

void NCWidget::Closing(NCWidget* other) {
    if (!other) return refused("Closing", "***UNHANDLED: other == (nil)");
    if (other != lentFrom) return refused("Closing", "***UNHANDLED: other != reparentedfrom");
    // Called from the lender's destructor: with its list emptied it deletes none of the children,
    // which stay here for good.
    other->firstChild = nullptr;
    other->lentTo = nullptr;
    lentFrom = nullptr;
}

// ---------------------------------------------------------------- debug form

void NCWidget::writeDebugForm(std::ostream& os) const {
    os << this;
}

std::ostream& operator<<(std::ostream& os, const NCWidget* widget) {
    if (!widget) return os << "NCW(nil)";
    // A capital marks a flag that is set: {mSa} is a widget that is no dispatch root, can be
    // selected and is not active.
    return os << "NCW{" << widget->TypeName() << static_cast<const void*>(widget) << "{"
              << widget->Win() << "}{" << (widget->IsDispatchRoot() ? 'M' : 'm')
              << (widget->IsSelectable() ? 'S' : 's') << (widget->IsActive() ? 'A' : 'a') << "}}";
}
