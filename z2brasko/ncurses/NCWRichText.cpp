// Rich text is parsed, wrapped and painted anew at every redraw and text
// change; scrolling only copies the view's part of the pad.
#include "NCWRichText.h"

#include <algorithm>

#include "ZGui.h"

NCWRichText::NCWRichText(ZGui* gui, const ZSLValue& id, NCWidget* parent, const std::string& source,
                         int width, int height)
    : NCWidget(gui, id, parent), text(source), textWidth(width ? width : 20),
      textLines(height ? height : 5) {
    setFramed(true);
    SetSelectable(true);
    typeName = "NCWRichText";
}

NCWRichText::~NCWRichText() {
    pad.reset();
    doc.reset();
}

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
    doc->Parse(text.c_str());
    doc->Wrap(w);
    if (pad) {
        pad->clear();
        pad->CopyToView();
        pad.reset();
    }
    int lines = static_cast<int>(in.Sze.H());
    int columns = static_cast<int>(in.Sze.W());
    int line = static_cast<int>(in.Pos.L());
    int column = static_cast<int>(in.Pos.C());
    std::unique_ptr<z2nc::NCursesWindow> view;
    if (parent)
        view = std::make_unique<z2nc::NCursesWindow>(*win, lines, columns, line, column, 'r');
    else
        view = std::make_unique<z2nc::NCursesWindow>(lines, columns, win->begy() + line,
                                                     win->begx() + column);
    pad = std::make_unique<NCPad>(static_cast<int>(doc->Height()), static_cast<int>(w));
    pad->SetView(std::move(view));
    doc->Paint(*pad);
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
    default:
        return false;
    }
}

void NCWRichText::setLabel(const ZSLValue& value) {
    text = ZGui::getString(value, "");
    FormatText();
}
