// The tabular list, the long list and the path window of each pane.
#include "dir_windows.h"

#include "app.h"
#include "dialog_utils.h"
#include "fatal.h"
#include "listings.h"
#include "main_window.h"
#include "other_modules.h"
#include "pane.h"
#include "pane_view.h"
#include "remote_path.h"
#include "table_geometry.h"

#include <Xm/DrawingA.h>
#include <Xm/Form.h>
#include <Xm/LabelG.h>
#include <Xm/List.h>
#include <Xm/PushB.h>
#include <Xm/ScrolledW.h>
#include <Xm/SelectioB.h>
#include <Xm/Separator.h>
#include <Xm/Text.h>
#include <algorithm>

namespace tarvo {

namespace {

// The word starts the widget names of the pane's dialogs, for example "leftDirTable", and X
// resources are matched by these names.
const char* side(int index) {
    return index == 0 ? "left" : "right";
}

// State of one pane's table. names and selected run in parallel and must keep the same length;
// fill_table sets both and clear_table empties both. rows stays 0 until the first layout, and the
// drawing code takes that as nothing to draw.
struct Table {
    Widget dialog = nullptr, scrolled = nullptr, area = nullptr;
    XFontStruct* font = nullptr;
    // Two contexts with foreground and background swapped. A selected cell is filled with normal
    // and lettered with inverse, and an unselected one the other way round.
    GC normal = nullptr, inverse = nullptr;
    // Size of one cell without the 2 pixel gap to the next, so cells repeat every w + 2 and h + 2
    // pixels.
    int w = 0, h = 0;
    std::vector<std::string> names;
    std::vector<bool> selected;
    int columns = 0, rows = 0;
    // Kept whole for table_hit, so that a mouse position is matched against the same layout the
    // cells were drawn with.
    TableLayout geometry;
};
Table tables[2];

struct LongWindow {
    Widget dialog = nullptr, text = nullptr;
};
LongWindow longs[2];

struct PathWindow {
    Widget dialog = nullptr, path = nullptr;
};
PathWindow paths[2];

// The cell under the pointer at the last press or motion, or -1 for none. It keeps a drag from
// toggling the same cell again with each motion event.
int last_index = -1;
// Remembers the last single press, so that the next one can be recognised as the second half of a
// double-click.
struct {
    int index = -1;
    Time time = 0;
    bool pending = false;
} click;

// The pane index is stored in the pointer value itself, so the pointer must never be dereferenced.
int pane_of(XtPointer client) {
    return static_cast<int>(reinterpret_cast<long>(client));
}

void cb_table_close(Widget, XtPointer client, XtPointer) {
    int index = pane_of(client);
    // With the vectors empty, set_table_cell fails its range test and returns, so the hidden table
    // is left alone. open_table_window refreshes the pane when the table is opened again.
    clear_table(index);
    XtUnmanageChild(tables[index].dialog);
}

void cb_table_help(Widget, XtPointer client, XtPointer) {
    set_status_ok();
    show_help_topic(pane_of(client) == 0 ? "\"Left\" Tabular Directory List"
                                         : "\"Right\" Tabular Directory List");
}

// Cells run down each column first. With 5 rows, cell 12 lies in column 12 / 5 = 2 and row 12 % 5
// = 2; for cells of 60 by 16 pixels that is x = 4 + 2 * 62 = 128 and y = 4 + 2 * 18 = 40. The
// caller must pass an i within names.
void draw_cell(int index, int i) {
    Table& t = tables[index];
    if (!t.area || !XtIsRealized(t.area) || t.rows == 0) return;
    Display* d = XtDisplay(t.area);
    Window win = XtWindow(t.area);
    int c = i / t.rows, r = i % t.rows;
    int x = 4 + c * (t.w + 2), y = 4 + r * (t.h + 2);
    GC fill = t.selected[i] ? t.normal : t.inverse;
    GC text = t.selected[i] ? t.inverse : t.normal;
    // The fill wipes the old text and highlight, which XDrawString would leave because it draws
    // only the letters themselves.
    XFillRectangle(d, win, fill, x, y, t.w, t.h);
    const std::string n = pane_display_text(t.names[i]);
    // The y position is that of the baseline, so the ascent is added. The 2 pixels are half of the
    // 4 that fill_table adds to each cell size.
    XDrawString(d, win, text, x + 2, y + t.font->ascent + 2, n.data(), static_cast<int>(n.size()));
}

// Fits the cells to the current window size and then resizes the drawing area, from which the
// scrolled window works out its scrolling. The cell size must be up to date before this is called.
void layout(int index) {
    Table& t = tables[index];
    Dimension W = 0, H = 0, sb = 0;
    XtVaGetValues(t.scrolled, XmNwidth, &W, XmNheight, &H, NULL);
    if (Widget bar = vertical_scroll_bar(t.scrolled)) XtVaGetValues(bar, XmNwidth, &sb, NULL);
    t.geometry = table_layout(static_cast<int>(t.names.size()), W, H, t.w, t.h, sb);
    t.columns = t.geometry.columns;
    t.rows = t.geometry.rows;
    XtVaSetValues(t.area, XmNwidth, t.geometry.width, XmNheight, t.geometry.height, NULL);
}

void redraw_all(int index) {
    Table& t = tables[index];
    if (t.area && XtIsRealized(t.area))
        XClearArea(XtDisplay(t.area), XtWindow(t.area), 0, 0, 0, 0, True);
}

// Turns the exposed rectangle into a range of columns and rows and draws only those cells. For
// cells 60 pixels wide, an exposure at x 130 with width 100 covers columns 126 / 62 = 2 to 226 /
// 62 = 3.
void cb_expose(Widget, XtPointer client, XtPointer call) {
    int index = pane_of(client);
    Table& t = tables[index];
    auto* cbs = static_cast<XmDrawingAreaCallbackStruct*>(call);
    // Without rows the upper bound passed to clamp would be -1, below its lower bound of 0, which
    // std::clamp does not allow.
    if (!cbs->event || cbs->event->type != Expose || t.rows == 0) return;
    const XExposeEvent& e = cbs->event->xexpose;
    int n = static_cast<int>(t.names.size());
    // Exposed space beyond the last column or row would give indexes past the table, so the range
    // is cut to the cells that exist.
    auto clamp = [](int v, int hi) { return std::clamp(v, 0, hi); };
    int c0 = clamp((e.x - 4) / (t.w + 2), t.columns - 1);
    int c1 = clamp((e.x + e.width - 4) / (t.w + 2), t.columns - 1);
    int r0 = clamp((e.y - 4) / (t.h + 2), t.rows - 1);
    int r1 = clamp((e.y + e.height - 4) / (t.h + 2), t.rows - 1);
    for (int c = c0; c <= c1; ++c)
        for (int r = r0; r <= r1; ++r) {
            int i = r + c * t.rows;
            // The last column may be only partly filled. The index grows with the row, so the rest
            // of this column is empty too.
            if (i >= n) break;
            draw_cell(index, i);
        }
}

int hit(int index, int x, int y) {
    const Table& t = tables[index];
    return table_hit(t.geometry, static_cast<int>(t.names.size()), t.w, t.h, x, y);
}

// Flips one cell and keeps the table, the pane's main list and the buttons in agreement. The other
// pane's selection is cleared first, so a choice made here leaves only this pane with selected
// entries.
void toggle(int index, int i) {
    set_status_ok();
    clear_pane_selection(1 - index);
    Table& t = tables[index];
    Widget list = pane_widgets(index).dir_list;
    if (t.selected[i]) {
        t.selected[i] = false;
        // List positions start at 1 and table cells at 0, so cell 0 is position 1.
        XmListDeselectPos(list, i + 1);
    } else {
        t.selected[i] = true;
        // False keeps the list from calling its selection callbacks for a change that is already
        // being handled here.
        XmListSelectPos(list, i + 1, False);
    }
    draw_cell(index, i);
    // These updates come last, when both records of the selection hold the new state.
    update_copy_buttons();
    update_pane_sensitivity(0);
    update_pane_sensitivity(1);
}

// The dialog of a pane's list window with its Close and Help buttons at the
// given positions and a separator above them; returns the separator.
Widget list_window(int index, const char* suffix, Widget* dialog, int close_right, int help_left,
                   int sep_offset, XtCallbackProc on_close, XtCallbackProc on_help) {
    Arg a[1];
    // Otherwise the form could take itself down when a button is pressed. Here only on_close
    // decides that.
    XtSetArg(a[0], XmNautoUnmanage, False);
    std::string name = std::string(side(index)) + suffix;
    *dialog = XmCreateFormDialog(pane_widgets(index).dir_list, (char*)name.c_str(), a, 1);
    XtPointer client = reinterpret_cast<XtPointer>(static_cast<long>(index));
    // Positions are hundredths of the form's width. The table window passes 36 and 64, which puts
    // Close at 20 to 36 and Help at 64 to 80, the same distance from either edge.
    auto button = [&](const char* n, int left, int right, XtCallbackProc cb) {
        Widget b = XtVaCreateManagedWidget(
            n, xmPushButtonWidgetClass, *dialog, XmNbottomAttachment, XmATTACH_FORM,
            XmNbottomOffset, 10, XmNleftAttachment, XmATTACH_POSITION, XmNleftPosition, left,
            XmNrightAttachment, XmATTACH_POSITION, XmNrightPosition, right, NULL);
        XtAddCallback(b, XmNactivateCallback, cb, client);
        return b;
    };
    Widget close = button("closeButton", 20, close_right, on_close);
    button("helpButton", help_left, 80, on_help);
    // The window manager's close runs the same callback as the Close button, so both do the same
    // cleanup.
    set_wm_close(*dialog, on_close, client);
    register_modal_flag(*dialog);
    return XtVaCreateManagedWidget("separator", xmSeparatorWidgetClass, *dialog,
                                   XmNbottomAttachment, XmATTACH_WIDGET, XmNbottomWidget, close,
                                   XmNbottomOffset, sep_offset, XmNleftAttachment, XmATTACH_FORM,
                                   XmNrightAttachment, XmATTACH_FORM, NULL);
}

void build_table(int index) {
    Table& t = tables[index];
    if (t.dialog) return;
    Widget sep =
        list_window(index, "DirTable", &t.dialog, 36, 64, 10, cb_table_close, cb_table_help);
    XtPointer client = reinterpret_cast<XtPointer>(static_cast<long>(index));
    // Action procedures receive no client data. The pane index is therefore stored as user data on
    // this widget and on the drawing area, where resize_dirtable_action and dirtable_mouse_action
    // read it.
    t.scrolled = XtVaCreateManagedWidget(
        "scrolledWindow", xmScrolledWindowWidgetClass, t.dialog, XmNscrollingPolicy, XmAUTOMATIC,
        XmNuserData, client, XmNtopAttachment, XmATTACH_FORM, XmNtopOffset, 7, XmNleftAttachment,
        XmATTACH_FORM, XmNleftOffset, 7, XmNrightAttachment, XmATTACH_FORM, XmNrightOffset, 6,
        XmNbottomAttachment, XmATTACH_WIDGET, XmNbottomWidget, sep, XmNbottomOffset, 6, NULL);
    // Adds the resize action and keeps the widget's other translations, while the drawing area
    // below has its whole table replaced. Actions are looked up by name, so these names must match
    // the registered ones.
    XtOverrideTranslations(t.scrolled, XtParseTranslationTable("<Configure>:\tResizeDirtable()"));
    t.area = XtVaCreateManagedWidget("drawingArea", xmDrawingAreaWidgetClass, t.scrolled,
                                     XmNuserData, client, XmNresizePolicy, XmRESIZE_NONE, NULL);
    XtVaSetValues(t.area, XmNtranslations,
                  XtParseTranslationTable("<Btn1Down>:\t\t\tDirtableMouse(down)\n\t "
                                          "<Btn1Motion>:\t\t\tDirtableMouse(motion)"),
                  NULL);
    XtAddCallback(t.area, XmNexposeCallback, cb_expose, client);
    // The table uses the first font of the dialog's label font list. fill_table measures names
    // with it, so the table has to be built before it is filled.
    XmFontList fonts = nullptr;
    XtVaGetValues(t.dialog, XmNlabelFontList, &fonts, NULL);
    XmFontContext ctx;
    XmStringCharSet charset;
    if (!fonts || !XmFontListInitFontContext(&ctx, fonts) ||
        !XmFontListGetNextFont(ctx, &charset, &t.font))
        fatal_error("Unable to get font");
    // The context and the charset were allocated for this search and are released here. The font
    // still belongs to the font list, so t.font must not be freed.
    XmFontListFreeFontContext(ctx);
    XtFree(charset);
    Pixel fg, bg;
    XtVaGetValues(t.area, XmNforeground, &fg, XmNbackground, &bg, NULL);
    XGCValues v;
    v.font = t.font->fid;
    v.foreground = fg;
    v.background = bg;
    // Creating a context needs some existing window on the same screen. The root window serves
    // while the main window has none.
    Window root = XtWindow(app().toplevel) ? XtWindow(app().toplevel) : app().root;
    t.normal = XCreateGC(app().display, root, GCFont | GCForeground | GCBackground, &v);
    v.foreground = bg;
    v.background = fg;
    t.inverse = XCreateGC(app().display, root, GCFont | GCForeground | GCBackground, &v);
}

void cb_long_close(Widget, XtPointer client, XtPointer) {
    XtUnmanageChild(longs[pane_of(client)].dialog);
}

void cb_long_help(Widget, XtPointer client, XtPointer) {
    set_status_ok();
    show_help_topic(pane_of(client) == 0 ? "\"Left\" Long Directory List"
                                         : "\"Right\" Long Directory List");
}

void build_long(int index) {
    LongWindow& l = longs[index];
    if (l.dialog) return;
    Widget sep = list_window(index, "DirLong", &l.dialog, 32, 68, 8, cb_long_close, cb_long_help);
    // The array has room for exactly the nine settings below, so another one needs a larger size.
    Arg t[9];
    int n = 0;
    XtSetArg(t[n], XmNeditable, False), ++n;
    XtSetArg(t[n], XmNeditMode, XmMULTI_LINE_EDIT), ++n;
    XtSetArg(t[n], XmNcursorPositionVisible, False), ++n;
    XtSetArg(t[n], XmNtopAttachment, XmATTACH_FORM), ++n;
    XtSetArg(t[n], XmNtopOffset, 8), ++n;
    XtSetArg(t[n], XmNleftAttachment, XmATTACH_FORM), ++n;
    XtSetArg(t[n], XmNleftOffset, 8), ++n;
    XtSetArg(t[n], XmNrightAttachment, XmATTACH_FORM), ++n;
    XtSetArg(t[n], XmNrightOffset, 8), ++n;
    l.text = XmCreateScrolledText(l.dialog, (char*)"dirList", t, n);
    // The scrolled window around the text is the form's child, so the bottom attachment is set on
    // the parent. It stops at the separator that list_window returned.
    XtVaSetValues(XtParent(l.text), XmNbottomAttachment, XmATTACH_WIDGET, XmNbottomWidget, sep,
                  XmNbottomOffset, 8, NULL);
    XtManageChild(l.text);
    text_background(l.text, vertical_scroll_bar(XtParent(l.text)));
}

void cb_path_close(Widget, XtPointer client, XtPointer) {
    XtUnmanageChild(paths[pane_of(client)].dialog);
}

// Strips a prompt dialog down to its Cancel button, which serves to close it, and puts a form with
// two labels in its work area.
void build_path(int index) {
    PathWindow& p = paths[index];
    if (p.dialog) return;
    Arg a[1];
    // Keeps the window at its size when a longer or shorter path is put into the label.
    XtSetArg(a[0], XmNresizePolicy, XmRESIZE_NONE);
    std::string name = std::string(side(index)) + "DirPath";
    p.dialog = XmCreatePromptDialog(pane_widgets(index).dir_list, (char*)name.c_str(), a, 1);
    for (int child :
         {XmDIALOG_SELECTION_LABEL, XmDIALOG_TEXT, XmDIALOG_OK_BUTTON, XmDIALOG_HELP_BUTTON})
        XtUnmanageChild(XmSelectionBoxGetChild(p.dialog, child));
    XtPointer client = reinterpret_cast<XtPointer>(static_cast<long>(index));
    XtAddCallback(p.dialog, XmNcancelCallback, cb_path_close, client);
    Widget form = XtVaCreateManagedWidget("form", xmFormWidgetClass, p.dialog, NULL);
    std::string label = index == 0 ? "\"Left\" Directory:" : "\"Right\" Directory:";
    XmString s = XmStringCreateSimple((char*)label.c_str());
    Widget pl = XtVaCreateManagedWidget("pathLabel", xmLabelGadgetClass, form, XmNlabelString, s,
                                        XmNtopAttachment, XmATTACH_FORM, XmNtopOffset, 10,
                                        XmNbottomAttachment, XmATTACH_FORM, XmNbottomOffset, 10,
                                        XmNleftAttachment, XmATTACH_FORM, NULL);
    XmStringFree(s);
    // Lines up the top edge of the path with that of the label beside it, where XmATTACH_WIDGET
    // would place it underneath.
    p.path = XtVaCreateManagedWidget("path", xmLabelGadgetClass, form, XmNtopAttachment,
                                     XmATTACH_OPPOSITE_WIDGET, XmNtopWidget, pl, XmNleftAttachment,
                                     XmATTACH_WIDGET, XmNleftWidget, pl, XmNleftOffset, 5, NULL);
    set_wm_close(p.dialog, cb_path_close, client);
    register_modal_flag(p.dialog);
}

} // namespace

// Also false for a table that has not been built yet.
bool table_shown(int index) {
    return tables[index].dialog && XtIsManaged(tables[index].dialog);
}

// Replaces the contents and drops any selection. build_table must have run, because the font is
// used for measuring.
void fill_table(int index, const std::vector<std::string>& entries) {
    Table& t = tables[index];
    t.names = entries;
    t.selected.assign(entries.size(), false);
    int widest = 0;
    for (const auto& entry : entries) {
        const std::string n = pane_display_text(entry);
        widest = std::max(widest, XTextWidth(t.font, n.data(), static_cast<int>(n.size())));
    }
    // Leaves 2 pixels on each side of the longest name, so a widest text of 56 pixels gives cells
    // of 60. All cells share this width.
    t.w = widest + 4;
    t.h = t.font->ascent + t.font->descent + 4;
    // The layout depends on the cell size just computed, and the redraw on the new rows and
    // columns, so the order matters.
    layout(index);
    redraw_all(index);
}

// Drops only the data. The layout stays as it was, and so do the cells on the screen until the
// next redraw.
void clear_table(int index) {
    tables[index].names.clear();
    tables[index].selected.clear();
}

// Changes the table alone, without touching the pane's main list as toggle does. An index outside
// the current contents is ignored, which covers an empty or closed table.
void set_table_cell(int index, int i, bool selected) {
    Table& t = tables[index];
    if (i < 0 || i >= static_cast<int>(t.selected.size())) return;
    t.selected[i] = selected;
    draw_cell(index, i);
}

void deselect_table(int index) {
    Table& t = tables[index];
    // Only cells that are selected get redrawn.
    for (size_t i = 0; i < t.selected.size(); ++i)
        if (t.selected[i]) set_table_cell(index, static_cast<int>(i), false);
}

// Returns 0 when the window is not shown or was filled, and passes on the non-zero result of a
// failed remote listing, in which case the old text stays. A failed local listing goes to
// fatal_error instead.
int fill_long_window(int index) {
    LongWindow& l = longs[index];
    if (!l.dialog || !XtIsManaged(l.dialog)) return 0;
    const PaneRecord& p = pane(index);
    StringArray lines;
    if (p.host_kind == HOST_LOCAL) {
        if (local_long_list(p.current_dir, &lines) != 0)
            fatal_error("Unable to get local directory list");
    } else if (p.host_kind == HOST_REMOTE) {
        int r = remote_long_list(index, p.current_dir, &lines);
        if (r != 0) return r;
    }
    std::string text;
    for (const auto& line : lines)
        text += pane_display_text(line) + "\n";
    // For a pane with no host the lines are empty, so this clears the window.
    XmTextSetString(l.text, const_cast<char*>(text.c_str()));
    return 0;
}

// Works on a hidden window too, as long as it has been built.
void update_path_window(int index) {
    PathWindow& w = paths[index];
    if (!w.dialog) return;
    const PaneRecord& p = pane(index);
    std::string text = p.host_kind == HOST_NONE ? "None" : pane_display_text(p.current_dir);
    XmString s = XmStringCreateSimple((char*)text.c_str());
    XtVaSetValues(w.path, XmNlabelString, s, NULL);
    XmStringFree(s);
}

void create_dir_table(int index) {
    build_table(index);
}

void create_dir_long(int index) {
    build_long(index);
}

void open_table_window(int index) {
    set_status_ok();
    build_table(index);
    XtManageChild(tables[index].dialog);
    register_cursor_window(tables[index].dialog);
    // layout measures the scrolled window, so the table is brought on screen before the refresh.
    wait_until_visible(tables[index].dialog);
    if (refresh_pane(index, true) < 0) lost_connection(index);
}

void open_long_window(int index) {
    set_status_ok();
    build_long(index);
    // fill_long_window skips a window that is not managed, so this has to come before the refresh.
    XtManageChild(longs[index].dialog);
    register_cursor_window(longs[index].dialog);
    if (refresh_pane(index, true) < 0) lost_connection(index);
}

void open_path_window(int index) {
    set_status_ok();
    build_path(index);
    // The label is set before the window appears, so an earlier path is not shown first. The path
    // comes from the pane record, and no refresh is needed.
    update_path_window(index);
    XtManageChild(paths[index].dialog);
    register_cursor_window(paths[index].dialog);
}

void resize_dirtable_action(Widget w, XEvent*, String*, Cardinal*) {
    XtPointer client = nullptr;
    XtVaGetValues(w, XmNuserData, &client, NULL);
    int index = pane_of(client);
    // The translation is installed before the drawing area is created, so a size change can arrive
    // while there is nothing to lay out.
    if (!tables[index].area) return;
    layout(index);
    redraw_all(index);
}

// A press toggles a cell, a drag toggles each cell it enters, and a second quick press on the same
// cell changes into that directory. The single parameter tells motion from a press.
void dirtable_mouse_action(Widget w, XEvent* event, String* params, Cardinal* count) {
    if (*count != 1) fatal_error("Bug in DirtableMouse()");
    XtPointer client = nullptr;
    XtVaGetValues(w, XmNuserData, &client, NULL);
    int index = pane_of(client);
    Table& t = tables[index];
    if (std::string(params[0]) == "motion") {
        const XMotionEvent& m = event->xmotion;
        int i = hit(index, m.x, m.y);
        // Only the part of the table the scrolled window shows counts.
        Widget clip = nullptr;
        XtVaGetValues(t.scrolled, XmNclipWindow, &clip, NULL);
        bool inside = true;
        if (clip) {
            Position cx, cy;
            Dimension cw, ch;
            XtTranslateCoords(clip, 0, 0, &cx, &cy);
            XtVaGetValues(clip, XmNwidth, &cw, XmNheight, &ch, NULL);
            // While the button is held, motion is still reported outside the visible part, where
            // the coordinates may match a cell that is scrolled out of view. The test uses root
            // coordinates, as the clip window and the drawing area have different origins.
            inside = m.x_root >= cx && m.x_root < cx + cw && m.y_root >= cy && m.y_root < cy + ch;
        }
        if (i >= 0 && inside) {
            // A cell is toggled only on entry. Pressing on cell 3, moving to 4 and going back to 3
            // toggles 3, then 4, then 3 again.
            if (i != last_index) toggle(index, i);
        } else {
            // Forgetting the cell means that it is toggled again when the pointer comes back to
            // it.
            i = -1;
        }
        last_index = i;
        return;
    }
    const XButtonEvent& b = event->xbutton;
    int i = hit(index, b.x, b.y);
    // Set for a press as well, so that small movements within the pressed cell do not toggle it
    // back.
    last_index = i;
    if (i < 0) return;
    // Event times are in milliseconds. With a multi-click time of 200, presses at 1000 and 1150
    // are 150 apart and count as a double-click.
    if (click.pending && click.index == i &&
        static_cast<unsigned long>(b.time - click.time) <
            static_cast<unsigned long>(XtGetMultiClickTime(XtDisplay(w)))) {
        // The first press has already toggled this cell, so the selection is cleared before the
        // directory changes.
        clear_pane_selection(index);
        const PaneRecord& p = pane(index);
        // A copy, because the type symbol is stripped from it while the table keeps the entry as
        // listed.
        std::string name = t.names[i];
        strip_type_symbol(p.system, p.server, name);
        // A third quick press then starts a new click and does not count as another double-click.
        click.pending = false;
        change_directory(index, merge_paths(p.system, p.current_dir, name));
        return;
    }
    toggle(index, i);
    click = {i, b.time, true};
}

} // namespace tarvo
