// Widget terms are read positionally, exactly as the graphical front-end
// reads them; a missing or mistyped argument falls back to its default.
#include "createWidget.h"

#include <algorithm>
#include <cstring>

#include "NCWContainer.h"
#include "NCWLabel.h"
#include "NCWLayoutBox.h"
#include "NCWListBox.h"
#include "NCWProgressBar.h"
#include "NCWPushbutton.h"
#include "NCWRichText.h"
#include "NCWTextentry.h"
#include "ZGui.h"
#include "debugStream.h"
#include "secretMask.h"

namespace {
// How far an id at position n pushes the arguments behind it: a label's text is argument 1 when
// argument 0 is an id, and argument 0 when it is not.
int idShift(const ZSLTerm& term, int n) {
    return ZGui::getIdArg(term, n).isNull() ? 0 : 1;
}

ZSLValue idAt(const ZSLTerm& term, int n) {
    ZSLTerm id = ZGui::getIdArg(term, n);
    return id.isNull() ? ZSLValue(ZSLNull()) : ZSLValue(id);
}

// A bare widget without behaviour of its own. A negative `childrenFrom` means that the term has no
// children to build.
NCWidget* plain(ZGui* ui, NCWidget* parent, const ZSLTerm& term, int idPosition, bool stretch,
                int childrenFrom) {
    auto* widget = new NCWidget(ui, idAt(term, idPosition), parent);
    widget->setStretchable(stretch);
    if (childrenFrom >= 0) widget->CreateChildren(term, childrenFrom, false);
    return widget;
}

// Arguments in order: options if there are any, id, label, up to two numbers, items. Only the
// options shift the id and the label; the place of the id is counted even when no id is found
// there.
NCWidget* selectionBox(ZGui* ui, NCWidget* parent, const ZSLTerm& term, bool stretch, bool multi) {
    ZSLPath options = ZGui::getOptionsArg(term, 0);
    int j = options.isNull() ? 0 : 1;
    int n = j + 2;
    // A 0 is not consumed: it is read again as the next number.
    int numbers[2] = {0, 0};
    for (int& number : numbers) {
        // With id, label, 5 and a list, n goes from 2 to 3 on the 5; the second read meets the
        // list, gets the default 0 and leaves n at 3, where the items are then read. Clamping
        // comes before the cast so that a 64-bit value is not cut to an unrelated int.
        number = static_cast<int>(
            std::clamp<int64_t>(ZGui::getInteger(zguiArgument(term, n), 0), INT32_MIN, INT32_MAX));
        if (number != 0) ++n;
    }
    bool notify = !options.isNull() && ZGui::hasOption(options, "notify");
    std::string label = ui ? ui->getStringArg(term, j + 1, "") : std::string();
    NCWidget* box;
    if (multi)
        box = new NCWSelectionBox(ui, idAt(term, j), parent, label, numbers[0], numbers[1], notify);
    else
        box = new NCWListBox(ui, idAt(term, j), parent, label, numbers[0], numbers[1], notify);
    box->setStretchable(stretch);
    ZSLValue items = zguiArgument(term, n);
    if (items.isNull()) return box;
    // Items given directly as arguments, not in a list, are built as children from position n on.
    if (!items->isList()) {
        box->CreateChildren(term, n, false);
        return box;
    }
    const ZSLList list(static_cast<ZSLListRep*>(items.rep()));
    for (int k = 0; k < list->size(); ++k) {
        ZSLValue item = list->value(k);
        if (item.isNull() || !item->isTerm()) continue;
        ZSLTerm itemTerm(static_cast<ZSLTermRep*>(item.rep()));
        // Other entries of the list are passed over silently. The symbol is tested first because
        // the name is taken from it.
        if (!itemTerm->symbol().isNull() && itemTerm->name() == "Item") box->AddItem(itemTerm);
    }
    return box;
}
} // namespace

// Builds the widget a term describes under `parent`, choosing by the term's name. Null comes back
// for a null or nameless term and for images, so callers must be ready for it.
NCWidget* createWidget(ZGui* ui, NCWidget* parent, const ZSLTerm& term, bool stretch) {
    debugStream << "Display"
                << " " << (stretch ? 1 : 0) << " " << maskedTerm(ZSLValue(term)) << std::endl;
    if (term.isNull() || term->symbol().isNull()) return nullptr;
    const std::string& name = term->name();
    int i = idShift(term, 0);
    ZSLValue id = idAt(term, 0);
    auto made = [stretch](NCWidget* widget) {
        widget->setStretchable(stretch);
        return widget;
    };
    if (name == "VBox" || name == "HBox" || name == "Frame") {
        bool frame = name == "Frame";
        std::string label = ui->getStringArg(term, i, "");
        NCWidget* box = made(new NCWLayoutBox(ui, id, parent, name == "HBox", frame, label));
        // The label of a frame takes one argument, so its children start one later: with an id, a
        // frame's children begin at 2 and those of a VBox or HBox at 1.
        box->CreateChildren(term, frame ? i + 1 : i, false);
        return box;
    }
    if (name == "Dialog") {
        // The window itself is the NCDialog that ZGuiNcurses::Dialog has already made; this term
        // only adds a container inside it.
        NCWidget* container = made(new NCWContainer(ui, id, parent));
        container->CreateChildren(term, i, false);
        return container;
    }
    if (name == "Label" || name == "Header")
        return made(new NCWLabel(ui, id, parent, ui->getStringArg(term, i, ""), name == "Header"));
    if (name == "Pushbutton") {
        // Options in front move both the id and the label by one: id 0 and label 1 without them,
        // id 1 and label 2 with them.
        int j = ZGui::getOptionsArg(term, 0).isNull() ? 0 : 1;
        return made(
            new NCWPushbutton(ui, idAt(term, j), parent, ui->getStringArg(term, j + 1, "")));
    }
    if (name == "Checkbox")
        return made(new NCWCheckbox(ui, id, parent, ui->getStringArg(term, 1, ""),
                                    ui->getBoolArg(term, 2, false)));
    if (name == "Radiobutton") {
        ZSLValue group = idAt(term, 1);
        // The group is optional: with it the label is argument 2 and the state 3, without it 1 and
        // 2.
        int k = group.isNull() ? 1 : 2;
        return made(new NCWRadiobutton(ui, id, parent, group, ui->getStringArg(term, k, ""),
                                       ui->getBoolArg(term, k + 1, false)));
    }
    if (name == "Textentry" || name == "Password") {
        int64_t maximum = ui->getIntegerArg(term, 3, 0);
        // The width follows the maximum: 10 and 20 at positions 3 and 4 give maximum 10 and width
        // 20. When argument 3 is absent or 0, both are 0. Negative values are raised to 0 before
        // the cast to int, and large ones cut to 1048576.
        int64_t width = ui->getIntegerArg(term, maximum != 0 ? 4 : 3, 0);
        return made(new NCWTextentry(ui, id, parent, ui->getStringArg(term, 1, ""),
                                     ui->getStringArg(term, 2, ""), name == "Password",
                                     static_cast<int>(std::clamp<int64_t>(maximum, 0, 1 << 20)),
                                     static_cast<int>(std::clamp<int64_t>(width, 0, 1 << 20))));
    }
    if (name == "ProgressBar")
        return made(new NCWProgressBar(ui, id, parent, ui->getStringArg(term, 1, ""),
                                       ui->getIntegerArg(term, 2, 0)));
    if (name == "RichText") {
        auto number = [&](int n) {
            return static_cast<int>(
                std::clamp<int64_t>(ui->getIntegerArg(term, n, 0), -1000, 1000));
        };
        // The text is passed on as a value, not read as a string here; the two numbers behind it
        // default to 0 and are held within -1000 to 1000.
        return made(
            new NCWRichText(ui, id, parent, zguiArgument(term, i), number(i + 1), number(i + 2)));
    }
    if (name == "SelectionBox" || name == "MultiSelectionBox")
        return selectionBox(ui, parent, term, stretch, name == "MultiSelectionBox");
    if (name == "FontSize") {
        debugStream << "DisplayFontSize"
                    << " "
                    << "IGNORED" << std::endl;
        // Only the wrapped widget is built, from argument 1 here and from argument 0 for
        // FixedFont, and it is not stretchable whatever the caller asked for. If that argument is
        // no term, the check at the top returns null.
        return createWidget(ui, parent, ZGui::getTermArg(term, 1), false);
    }
    if (name == "FixedFont") {
        debugStream << "DisplayFixedFont"
                    << " "
                    << "IGNORED" << std::endl;
        return createWidget(ui, parent, ZGui::getTermArg(term, 0), false);
    }
    if (name == "ZarnImage" || name == "VelkImage") {
        debugStream << "DisplayImage"
                    << " "
                    << "IGNORED" << std::endl;
        return nullptr;
    }
    debugStream << "Display"
                << " "
                << "Unknown widget " << name << std::endl;
    // An unknown name still gets a plain widget, with its arguments behind the id offered as
    // children, so that known widgets nested inside it are not lost.
    return plain(ui, parent, term, 0, stretch, i);
}
