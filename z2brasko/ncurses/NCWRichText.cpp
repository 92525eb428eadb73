// Rich text is parsed and wrapped anew at every redraw and text change, as
// far as the view has gone; only the lines in view are painted, again at
// every scroll.
#include "NCWRichText.h"

#include <algorithm>
#include <utility>

#include "ZGui.h"

// Shows a string value in a frame and lets the user scroll through it. keepText stores the string,
// Redraw paints the frame, and FormatText then builds a new document and a pad whose view is a
// window inside that frame. The pad pulls what it needs through two callbacks, one wrapping rows
// up to a wanted count and one painting them, and both reach the document through this object.
// HandleInput only moves the pad, so it does nothing until FormatText has run.
NCWRichText::NCWRichText(ZGui* gui, const ZSLValue& id, NCWidget* parent, const ZSLValue& source,
                         int width, int height)
    : NCWidget(gui, id, parent), text(""), textWidth(width ? width : 20),
      textLines(height ? height : 5) {
    keepText(source);
    setFramed(true);
    SetSelectable(true);
    typeName = "NCWRichText";
}

NCWRichText::~NCWRichText() {
    pad.reset();
    doc.reset();
}

// The frame adds two rows and two columns: the default text of 20 by 5 asks for 22 columns and 7
// rows. The sums are tested before the cast because a negative one would become a huge unsigned
// size.
bool NCWRichText::InitLayout() {
    int lines = textLines + 2;
    int columns = textWidth + 2;
    minSize() = NCSize(static_cast<uint32_t>(lines > 0 ? lines : 1),
                       static_cast<uint32_t>(columns > 0 ? columns : 1));
    return true;
}

bool NCWRichText::CreateWin() {
    if (!win) NCWidget::CreateWin();
    return true;
}

bool NCWRichText::DestroyWin() {
    if (win) {
        doc.reset();
        // The view in the pad can be a subwindow of win, so it has to go before the window itself.
        pad.reset();
        NCWidget::DestroyWin();
    }
    return true;
}

bool NCWRichText::Redraw() {
    if (!win) return false;
    SetBackground();
    win->erase();
    Draw();
    // The erase above took the old text off the screen too, so a new view is built and painted
    // last.
    FormatText();
    return true;
}

bool NCWRichText::Draw() {
    if (!win) return false;
    if (framed()) win->border();
    return true;
}

bool NCWRichText::FormatText() {
    if (!win) return false;
    doc.reset();
    const NCRect& in = inner();
    // A pad of one column would wrap after every character for ever.
    uint32_t w = std::max<uint32_t>(in.Sze.W(), 2);
    doc = std::make_unique<WText>();
    // Parsed as far as it is shown: the rest as the view moves on.
    const std::string& source = text->value();
    doc->BeginParse(source.c_str(), source.size());
    doc->BeginWrap(w);
    // The old pad's callbacks would now read the new document, so it is dropped without being
    // asked for rows again.
    if (pad) {
        if (pad->View()) pad->View()->erase();
        pad.reset();
    }
    int lines = static_cast<int>(in.Sze.H());
    int columns = static_cast<int>(in.Sze.W());
    int line = static_cast<int>(in.Pos.L());
    int column = static_cast<int>(in.Pos.C());
    std::unique_ptr<z2nc::NCursesWindow> view;
    // With a parent the view is placed relative to win. Without one it is a window of its own in
    // screen coordinates: win at row 3 and an inner line of 1 give row 4.
    if (parent)
        view = std::make_unique<z2nc::NCursesWindow>(*win, lines, columns, line, column, 'r');
    else
        view = std::make_unique<z2nc::NCursesWindow>(lines, columns, win->begy() + line,
                                                     win->begx() + column);
    pad = std::make_unique<NCPad>(
        [this](int wanted) {
            return static_cast<int>(doc->WrapRows(static_cast<uint32_t>(std::max(wanted, 0))));
        },
        static_cast<int>(w),
        [this](z2nc::NCursesWindow& shown, int row, int column) {
            doc->PaintRows(shown, static_cast<uint32_t>(row), static_cast<uint32_t>(column));
        });
    pad->SetView(std::move(view));
    pad->CopyToView();
    return true;
}

bool NCWRichText::HandleInput(int& key) {
    if (!pad) return false;
    switch (key) {
    case KEY_DOWN:
        pad->LineDown();
        return true;
    case KEY_UP:
        pad->LineUp();
        return true;
    case KEY_LEFT:
        pad->ColumnLeft();
        return true;
    case KEY_RIGHT:
        pad->ColumnRight();
        return true;
    case KEY_NPAGE:
        pad->PageDown();
        return true;
    case KEY_PPAGE:
        pad->PageUp();
        return true;
    case KEY_HOME:
        pad->Top();
        return true;
    case KEY_END:
        pad->Bottom();
        return true;
    default:
        return false;
    }
}

void NCWRichText::keepText(const ZSLValue& value) {
    if (!value.isNull() && value->isString())
        text = ZSLString(static_cast<ZSLStringRep*>(value.rep()));
    else
        text = ZSLString("");
}

// Without a window FormatText returns at once and the new text waits for the next Redraw. With one
// the pad is made anew, and no scroll position is carried over.
void NCWRichText::setLabel(const ZSLValue& value) {
    keepText(value);
    FormatText();
}
