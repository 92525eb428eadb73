// ShowDialog and CloseDialog sent to a container: borrowing another
// dialog's widgets, giving them back, and laying the outer dialog out anew.
#include "NCWContainer.h"

#include "NCDialog.h"
#include "ZGuiNcurses.h"
#include "debugStream.h"

// Shows another dialog's widgets inside this one on command. ShowDialog takes the children from
// the dialog it names and CloseDialog hands them back, with lentFrom telling whose children are
// held. Both first clear the active widget and finish with Init, so that the layout follows the
// changed set of children.
NCWContainer::NCWContainer(ZGui* gui, const ZSLValue& id, NCWidget* parent)
    : NCWidget(gui, id, parent) {
    setFramed(false);
    SetSelectable(false);
    typeName = "NCWContainer";
}

bool NCWContainer::DestroyWin() {
    if (win) win->erase();
    NCWidget::DestroyWin();
    return true;
}

bool NCWContainer::Redraw() {
    if (!win) return false;
    SetBackground();
    win->erase();
    Draw();
    return true;
}

bool NCWContainer::Draw() {
    if (!win) return false;
    if (framed()) win->border();
    return true;
}

namespace {
// The one term argument of a ShowDialog or CloseDialog command, or null.
ZSLTerm dialogArgument(const ZSLTerm& command) {
    // Anything but exactly one term argument gives null, which makes the caller pass the command
    // on to the general handler.
    if (command->size() != 1) return ZSLTerm(ZSLNull());
    ZSLValue argument = command->value(0);
    if (argument.isNull() || !argument->isTerm()) return ZSLTerm(ZSLNull());
    return ZSLTerm(static_cast<ZSLTermRep*>(argument.rep()));
}
} // namespace

ZSLValue NCWContainer::controlWidget(const ZSLValue& command) {
    if (command.isNull() || !command->isTerm()) return ZSLVoid();
    ZSLTerm term(static_cast<ZSLTermRep*>(command.rep()));
    if (term->symbol().isNull()) return ZSLVoid();
    const std::string& name = term->name();
    ZSLTerm argument = dialogArgument(term);
    if (argument.isNull() || (name != "ShowDialog" && name != "CloseDialog"))
        return ZWidget::controlWidget(command);
    auto* ui = static_cast<ZGuiNcurses*>(gui());
    if (name == "ShowDialog") {
        debugStream << "ControlWidget"
                    << " "
                    << "### ShowDialog" << ZSLValue(argument) << std::endl;
        // Done before children move, so that no widget is active while it changes owner.
        if (NCDispatcher* d = Dispatcher()) d->ActivateNone();
        // Earlier borrowed widgets go back first, so the container never mixes two dialogs. If the
        // new dialog is then not found, they stay returned and the container is laid out without
        // them.
        if (lentFrom) GiveChildrenTo(lentFrom);
        if (NCDialog* dialog = ui->findDialog(argument)) GetChildrenFrom(dialog);
        Init();
        return ZSLVoid();
    }
    NCDialog* dialog = ui->findDialog(argument);
    // Only the dialog whose widgets are held can be closed here; another name changes nothing and
    // still yields void.
    if (dialog && dialog == lentFrom) {
        debugStream << "ControlWidget"
                    << " "
                    << "### CloseDialog" << ZSLValue(argument) << std::endl;
        if (NCDispatcher* d = Dispatcher()) d->ActivateNone();
        GiveChildrenTo(dialog);
        Init();
    }
    return ZSLVoid();
}
