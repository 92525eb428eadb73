// The file operations of both panes: view, delete with whole trees, make a
// directory, rename, a SITE command, each behind its prompt or question.
#include "file_operations.h"

#include "client_window.h"
#include "ftp_engine.h"
#include "transfer_queue.h"

#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/List.h>
#include <Xm/MessageB.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/SelectioB.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs the file commands of either pane, with a remote flag choosing between FTP calls and local
// ones. The prompts and questions do not wait: a command checks the selection, opens a dialog and
// returns, and a heap-allocated job passed as client data carries the work on to the button
// callbacks. Deletion goes from DeleteFiles through ConfirmDelete to RunDelete, where RemoveEntry
// and DeleteTree call each other down the tree. That walk moves the current directory of the
// session or the process, so names stay relative and the way back up matters. Viewing runs
// straight through and shows its window last.
struct PromptJob {
    MainState* state;
    std::function<void(MainState&, const std::string&)> ok;
};

// Serves both OK and Cancel and tells them apart by the reason. The text is copied out and the
// action moved out of the job before job and box go, so the action runs last and may open dialogs
// of its own.
void PromptAnswer(Widget box, XtPointer data, XtPointer call) {
    auto* job = static_cast<PromptJob*>(data);
    auto* cbs = static_cast<XmSelectionBoxCallbackStruct*>(call);
    std::string text;
    if (cbs->reason == XmCR_OK) {
        char* t = nullptr;
        XmStringGetLtoR(cbs->value, const_cast<char*>(XmFONTLIST_DEFAULT_TAG), &t);
        // The pointer stays null when the string has no text in the default tag, and the answer is
        // then empty.
        text = t ? t : "";
        XtFree(t);
    }
    bool ok = cbs->reason == XmCR_OK;
    MainState& state = *job->state;
    auto action = std::move(job->ok);
    delete job;
    XtDestroyWidget(box);
    if (ok) action(state, text);
}

// Returns as soon as the box is up; ok runs later from the event loop. It must therefore hold its
// own copies of what it needs, not references to the caller's locals.
void Prompt(MainState& state, const char* name, const std::string& label, const std::string& value,
            std::function<void(MainState&, const std::string&)> ok) {
    Arg args[3];
    XmString l = Compound(label.c_str());
    XmString v = Compound(value.c_str());
    XtSetArg(args[0], XmNdialogStyle, XmDIALOG_FULL_APPLICATION_MODAL);
    XtSetArg(args[1], XmNselectionLabelString, l);
    XtSetArg(args[2], XmNtextString, v);
    Widget box =
        XmCreatePromptDialog(DialogParent(state.mainWindow), const_cast<char*>(name), args, 3);
    // The box made its own copies when it was created, so these strings can be freed at once.
    XmStringFree(l);
    XmStringFree(v);
    XtVaSetValues(XtParent(box), XmNtitle, name, nullptr);
    XtUnmanageChild(XmSelectionBoxGetChild(box, XmDIALOG_HELP_BUTTON));
    auto* job = new PromptJob{&state, std::move(ok)};
    XtAddCallback(box, XmNokCallback, PromptAnswer, job);
    XtAddCallback(box, XmNcancelCallback, PromptAnswer, job);
    XtManageChild(box);
}

// The selected rows in rising order, counted from 1, or none. The sorting lets callers test
// rows[0] alone to find out whether ./ or ../ (rows 1 and 2) is among them.
std::vector<int> Selected(Widget list) {
    int* positions = nullptr;
    int count = 0;
    std::vector<int> result;
    // False means that nothing is selected and no array was allocated, so there is nothing to
    // free.
    if (XmListGetSelectedPos(list, &positions, &count)) {
        result.assign(positions, positions + count);
        XtFree(reinterpret_cast<char*>(positions));
    }
    std::sort(result.begin(), result.end());
    return result;
}

void RefreshSide(MainState& state, bool remote) {
    if (remote)
        RefreshRemote(state);
    else
        RefreshLocal(state, ".");
}

} // namespace

void MakeDirCommand(MainState& state, bool remote) {
    if (remote && !state.connected) {
        InfoDialog(state.mainWindow,
                   "You must first be connected to a site to perform this operation.");
        return;
    }
    Prompt(state, "Mkdir",
           remote ? "Enter remote directory to create:" : "Enter local directory to create:", "",
           [remote](MainState& s, const std::string& name) {
               // A local name is taken relative to the program's working directory, and the umask
               // may take bits off 0755. A directory that already exists counts as a failure.
               bool ok = remote ? FtpMkdir(name) : mkdir(name.c_str(), 0755) == 0;
               if (ok)
                   RefreshSide(s, remote);
               else
                   ErrorDialog(s.mainWindow, "Could not create directory!");
           });
}

void RenameCommand(MainState& state, bool remote) {
    Pane& pane = remote ? state.remote : state.local;
    std::vector<int> rows = Selected(pane.list);
    const char* side = remote ? "remote" : "local";
    char text[200];
    // Because the rows are sorted, a selection of rows 1 and 5 is caught here and reported as ./
    // or ../ instead of as too many files.
    if (!rows.empty() && rows[0] <= 2) {
        ErrorDialog(state.mainWindow, "You cannot select ./ or ../ for renaming.");
        return;
    }
    if (rows.empty()) {
        std::snprintf(text, sizeof text, "No %s file was selected to rename.", side);
        InfoDialog(state.mainWindow, text);
        return;
    }
    if (rows.size() > 1) {
        std::snprintf(text, sizeof text, "Please select only one %s file to rename.", side);
        InfoDialog(state.mainWindow, text);
        return;
    }
    // Row 3 is entries[2]. The name is copied into the callback, since the pane may be listed anew
    // before the prompt is answered.
    std::string old = pane.entries[std::size_t(rows[0] - 1)].name;
    Prompt(state, "Rename", "Rename " + old + " to:", old,
           [remote, old](MainState& s, const std::string& name) {
               bool ok = remote ? FtpRename(old, name) : RenameLocal(old, name);
               if (ok)
                   RefreshSide(s, remote);
               else
                   ErrorDialog(s.mainWindow, "Could not rename file.");
           });
}

void SiteCommand(MainState& state) {
    if (!state.connected) {
        ErrorDialog(state.mainWindow, "You must first connect to a site.");
        return;
    }
    Prompt(state, "SITE", "Enter SITE command (excluding 'SITE'):", "",
           [](MainState& s, const std::string& text) {
               // The server's answer is gathered in a temporary file and shown whether the command
               // succeeded or not, so the result of FtpSite is not tested.
               FILE* sink = std::tmpfile();
               FtpSite(text, sink);
               ShowMessages(s, sink);
               if (sink) std::fclose(sink);
           });
}

namespace {

// One deletion from question to end. It holds copies of the chosen entries, so later changes to
// the pane do not alter what is deleted. DeleteQuestionNo, DeleteListCancel or the end of
// RunDelete frees it.
struct DeleteJob {
    MainState* state = nullptr;
    bool remote = false;
    std::vector<FileEntry> entries;
    Widget dialog = nullptr; // the box shown at the moment
    Widget pathLabel = nullptr;
    // Set by the Cancel button while events are pumped, and tested between entries; an operation
    // already under way is finished first.
    bool cancel = false;
    bool kept = false; // something in the directory being emptied stays
};

void ShowPath(DeleteJob& job, const std::string& name) {
    XmString s = Compound(DeletePathText(name).c_str());
    XtVaSetValues(job.pathLabel, XmNlabelString, s, nullptr);
    XmStringFree(s);
    Repaint(*job.state);
}

// Declared ahead because it and DeleteTree call each other.
bool RemoveEntry(DeleteJob& job, const FileEntry& e);

// Enters the directory, removes what is in it and steps back up; the directory itself is left to
// RemoveEntry. False stops the whole deletion. After a cancel or a failed entry the current
// directory stays down in the tree, and RunDelete then shows the user where that is.
bool DeleteTree(const std::string& name, DeleteJob& job) {
    MainState& state = *job.state;
    bool remote = job.remote;
    bool entered = remote ? FtpCwd(name) : ChangeLocalDir(name);
    if (!entered) {
        char text[600];
        std::snprintf(text, sizeof text, "Could not change into %s directory %s.",
                      remote ? "remote" : "local", name.c_str());
        ErrorDialog(state.mainWindow, text);
        return false;
    }
    Repaint(state);
    DirState all;
    std::optional<std::vector<FileEntry>> listing;
    if (remote) {
        // Many servers leave dot files out of a plain LIST, and a directory
        // that still holds them cannot be removed: ask for them, and fall back
        // to the plain listing where the option is refused.
        listing = ReadRemoteListing(state.site.systemType, false, "-a");
        if (!listing) listing = ReadRemoteListing(state.site.systemType, false);
    } else {
        listing = ListDir(".", all);
    }
    if (!listing) {
        // Nothing has been removed here yet, so the walk goes back to the parent before it reports
        // the failure.
        if (remote)
            FtpCwd("..");
        else
            ChangeLocalDir("..");
        return false;
    }
    SortEntries(*listing, 0);
    // The first two places are taken to be ./ and ../, like rows 1 and 2 of a pane. The name test
    // below catches the further pair that "-a" brings.
    for (std::size_t i = 2; i < listing->size(); ++i) {
        // The Cancel callback can only run while events are handled. Without this call the flag
        // would not change during a long walk.
        PumpEvents(state);
        if (job.cancel) return false;
        const FileEntry& e = (*listing)[i];
        // "-a" also lists the directory itself and its parent.
        if (e.name == "./" || e.name == "../") continue;
        if (!RemoveEntry(job, e)) return false;
    }
    return remote ? FtpCwd("..") : ChangeLocalDir("..");
}

// A remote name whose command would be refused (too long to send) stays,
// with a status line, and the deletion goes on with the rest.
bool Unsendable(DeleteJob& job, const char* verb, const std::string& name) {
    // The whole command counts, verb and space included. Local names are not sent and so pass
    // here.
    if (!job.remote || FtpCommandFits(std::string(verb) + " " + name)) return false;
    ShowStatus(*job.state, "Skipping " + name + ": the name is too long to send");
    job.kept = true;
    return true;
}

// Removes one file or one whole directory. True means go on, even when the entry was skipped,
// which job.kept records; false means stop everything, after an error or a cancel.
bool RemoveEntry(DeleteJob& job, const FileEntry& e) {
    MainState& state = *job.state;
    bool remote = job.remote;
    std::string name = e.name;
    char text[600];
    if (e.isDir) {
        // Directory names carry a trailing slash, so "docs/" becomes "docs" for the commands.
        if (name.size() > 1 && name.back() == '/') name.pop_back();
        // Both commands are checked before the directory is entered. Otherwise its contents could
        // be deleted and the directory then turn out impossible to remove.
        if (Unsendable(job, "cwd", name) || Unsendable(job, "RMD", name)) return true;
        // The flag is cleared so that it tells about this directory alone. If a sibling was
        // skipped earlier, kept is true on entry; it is saved, this directory is emptied and
        // removed, and true is put back for the parent. When something inside does stay, the flag
        // is left true, so the parents are kept as well.
        bool keptAbove = job.kept;
        job.kept = false;
        if (!DeleteTree(name, job)) return false;
        if (job.kept) {
            // Not empty: what stays in it keeps the directory as well.
            ShowStatus(state, "Keeping directory " + name);
            return true;
        }
        job.kept = keptAbove;
        ShowPath(job, name);
        // Neither side removes a directory that still has entries, so this has to follow the walk.
        if (!(remote ? FtpRmdir(name) : RemoveLocalDir(name))) {
            std::snprintf(text, sizeof text, "Could not remove directory %s.", name.c_str());
            ErrorDialog(state.mainWindow, text);
            return false;
        }
        return true;
    }
    if (Unsendable(job, "DELE", name)) return true;
    ShowPath(job, name);
    if (!(remote ? FtpDelete(name) : RemoveLocalFile(name))) {
        std::snprintf(text, sizeof text, "Could not remove file %s.", name.c_str());
        ErrorDialog(state.mainWindow, text);
        return false;
    }
    return true;
}

// Sets the flag and no more: RunDelete is still using the job further up the call stack and frees
// it itself.
void DeletingCancel(Widget, XtPointer data, XtPointer) {
    static_cast<DeleteJob*>(data)->cancel = true;
}

// Does the whole deletion inside the Delete button's callback, pumping events so that the progress
// box stays alive. It stops at the first entry that fails, and the entries after it are not
// touched.
void RunDelete(Widget, XtPointer data, XtPointer) {
    auto* job = static_cast<DeleteJob*>(data);
    MainState& state = *job->state;
    XtDestroyWidget(XtParent(job->dialog));
    Arg args[4];
    int n = 0;
    XmString message = Compound("Currently removing...");
    XtSetArg(args[n], XmNmessageString, message), ++n;
    XtSetArg(args[n], XmNdialogStyle, XmDIALOG_FULL_APPLICATION_MODAL), ++n;
    XtSetArg(args[n], XmNnoResize, True), ++n;
    XtSetArg(args[n], XmNwidth, 400), ++n;
    Widget box = XmCreateInformationDialog(DialogParent(state.mainWindow),
                                           const_cast<char*>("Deleting"), args, n);
    XmStringFree(message);
    XtVaSetValues(XtParent(box), XmNtitle, "Deleting", nullptr);
    // Only Cancel is left, since an OK button would have nothing to confirm while the deletion
    // runs.
    XtUnmanageChild(XmMessageBoxGetChild(box, XmDIALOG_OK_BUTTON));
    XtUnmanageChild(XmMessageBoxGetChild(box, XmDIALOG_HELP_BUTTON));
    job->pathLabel = XtVaCreateManagedWidget("...", xmLabelWidgetClass, box, nullptr);
    XtAddCallback(box, XmNcancelCallback, DeletingCancel, job);
    job->dialog = box;
    XtManageChild(box);
    Repaint(state);
    bool showAgain = false;
    for (const FileEntry& e : job->entries) {
        PumpEvents(state);
        if (job->cancel) {
            InfoDialog(state.mainWindow, "Deletion was cancelled.");
            showAgain = true;
            break;
        }
        if (!RemoveEntry(*job, e)) {
            // Only a directory can have moved the current directory, so a plain chosen file that
            // fails needs no new path in the field.
            showAgain = showAgain || e.isDir || job->cancel;
            if (job->cancel) InfoDialog(state.mainWindow, "Deletion was cancelled.");
            break;
        }
    }
    // Cancel has only taken the box down; it goes either way.
    XtDestroyWidget(XtParent(box));
    if (showAgain) {
        // The walk may have stopped below; the pane shows where it stands.
        if (job->remote) {
            // The session is asked for its directory, as the walk may have ended some levels below
            // the one the pane showed.
            FtpPwd(state.site);
            SetDirField(state.remote.field, state.site.directory);
        } else {
            SetDirField(state.local.field, CurrentDirOrExit());
        }
    }
    // Done after a failure or cancel too, because earlier entries may already be gone.
    RefreshSide(state, job->remote);
    delete job;
}

void DeleteListCancel(Widget, XtPointer data, XtPointer) {
    auto* job = static_cast<DeleteJob*>(data);
    XtDestroyWidget(XtParent(job->dialog));
    delete job;
}

Widget NamedList(Widget parent, const char* name, const std::vector<std::string>& names) {
    Arg args[1];
    XtSetArg(args[0], XmNvisibleItemCount, 5);
    Widget list = XmCreateScrolledList(parent, const_cast<char*>(name), args, 1);
    for (const std::string& n : names) {
        XmString s = Compound(n.c_str());
        // Position 0 appends at the end, which keeps the names in the order of the selection.
        XmListAddItemUnselected(list, s, 0);
        XmStringFree(s);
    }
    XtManageChild(list);
    return list;
}

// The second of two confirmations: it names what will go, with directories listed apart because
// their contents go too. The job now points to this dialog, so that either button's callback can
// destroy its shell.
void ConfirmDelete(Widget question, XtPointer data, XtPointer) {
    auto* job = static_cast<DeleteJob*>(data);
    XtDestroyWidget(question);
    MainState& state = *job->state;
    Arg args[1];
    XtSetArg(args[0], XmNdialogStyle, XmDIALOG_FULL_APPLICATION_MODAL);
    Widget d = XmCreateFormDialog(state.mainWindow, const_cast<char*>("Delete"), args, 1);
    XtVaSetValues(XtParent(d), XmNtitle, "Delete", nullptr);
    job->dialog = d;
    Widget rowcol = XtVaCreateManagedWidget(
        "rowcol", xmRowColumnWidgetClass, d, XmNorientation, XmVERTICAL, XmNtopAttachment,
        XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM,
        XmNbottomAttachment, XmATTACH_FORM, nullptr);
    std::vector<std::string> files, dirs;
    for (const FileEntry& e : job->entries)
        (e.isDir ? dirs : files).push_back(e.name);
    XtVaCreateManagedWidget("The following files will be deleted:", xmLabelWidgetClass, rowcol,
                            nullptr);
    NamedList(rowcol, "filelist", files);
    XtVaCreateManagedWidget(
        "The following directories AND all of their subdirectories will be deleted:",
        xmLabelWidgetClass, rowcol, nullptr);
    NamedList(rowcol, "dirlist", dirs);
    Widget form = XtVaCreateManagedWidget("form", xmFormWidgetClass, rowcol, nullptr);
    Widget del = XtVaCreateManagedWidget("Delete", xmPushButtonWidgetClass, form, XmNleftAttachment,
                                         XmATTACH_POSITION, XmNleftPosition, 20, XmNrightAttachment,
                                         XmATTACH_POSITION, XmNrightPosition, 40, nullptr);
    Widget cancel = XtVaCreateManagedWidget(
        "Cancel", xmPushButtonWidgetClass, form, XmNleftAttachment, XmATTACH_POSITION,
        XmNleftPosition, 60, XmNrightAttachment, XmATTACH_POSITION, XmNrightPosition, 80, nullptr);
    XtAddCallback(del, XmNactivateCallback, RunDelete, job);
    XtAddCallback(cancel, XmNactivateCallback, DeleteListCancel, job);
    XtManageChild(d);
}

void DeleteQuestionNo(Widget box, XtPointer data, XtPointer) {
    XtDestroyWidget(box);
    delete static_cast<DeleteJob*>(data);
}

// The private directory a remote file is viewed in: made fresh under TMPDIR
// and removed with the file once it has been read.
class ViewDirectory {
  public:
    // An empty TMPDIR counts as unset. mkdtemp replaces the X's in place, so it needs a writable
    // buffer with its own terminating zero. If it fails, path_ stays empty, which ViewFile tests.
    ViewDirectory() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/pelko-view.XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data())) path_ = buffer.data();
    }
    // Removes the entries directly inside and then the directory. It does not descend, and rmdir
    // fails if a subdirectory is left.
    ~ViewDirectory() {
        if (path_.empty()) return;
        if (DIR* d = opendir(path_.c_str())) {
            while (dirent* e = readdir(d))
                if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                    unlink((path_ + "/" + e->d_name).c_str());
            closedir(d);
        }
        rmdir(path_.c_str());
    }
    // A copy would have a second destructor remove the same directory.
    ViewDirectory(const ViewDirectory&) = delete;
    ViewDirectory& operator=(const ViewDirectory&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// The dialog carries its text widget in XmNuserData.
Widget ViewText(Widget dialog) {
    Widget text = nullptr;
    XtVaGetValues(dialog, XmNuserData, &text, nullptr);
    return text;
}

} // namespace

// Keeps the end of a long name: of 45 characters the first 5 are dropped.
std::string DeletePathText(const std::string& name) {
    return name.size() > 40 ? name.substr(name.size() - 40) : name;
}

void DeleteFiles(MainState& state, bool remote) {
    Pane& pane = remote ? state.remote : state.local;
    std::vector<int> rows = Selected(pane.list);
    if (!rows.empty() && rows[0] <= 2) {
        ErrorDialog(state.mainWindow, "You cannot select ./ or ../ for deletion.");
        return;
    }
    if (rows.empty()) {
        InfoDialog(state.mainWindow, remote ? "You must select some remote files to delete."
                                            : "You must select some local files to delete.");
        return;
    }
    auto* job = new DeleteJob;
    job->state = &state;
    job->remote = remote;
    // Row 3 is entries[2]; a row without a kept entry is passed over. The entries are copied
    // because the job outlives this call.
    for (int r : rows)
        if (std::size_t(r - 1) < pane.entries.size())
            job->entries.push_back(pane.entries[std::size_t(r - 1)]);
    char text[200];
    std::snprintf(text, sizeof text, "Are you sure you want to delete the %d selected %s files?",
                  int(rows.size()), remote ? "remote" : "local");
    Widget box = WarningDialog(state.mainWindow, text);
    // From here the callbacks own the job: OK passes it on to ConfirmDelete and Cancel frees it.
    XtAddCallback(box, XmNokCallback, ConfirmDelete, job);
    XtAddCallback(box, XmNcancelCallback, DeleteQuestionNo, job);
    XtUnmanageChild(XmMessageBoxGetChild(box, XmDIALOG_HELP_BUTTON));
    XtManageChild(box);
}

void ViewFile(MainState& state, bool remote) {
    Pane& pane = remote ? state.remote : state.local;
    const char* side = remote ? "remote" : "local";
    std::vector<int> rows = Selected(pane.list);
    char text[200];
    if (!rows.empty() && rows[0] <= 2) {
        ErrorDialog(state.mainWindow, "You cannot view a directory.");
        return;
    }
    if (rows.empty()) {
        std::snprintf(text, sizeof text, "No %s file was selected to view.", side);
        InfoDialog(state.mainWindow, text);
        return;
    }
    // Tested before the count, so a selection whose first row is a directory gets this message
    // even if several rows are chosen.
    if (std::size_t(rows[0] - 1) < pane.entries.size() &&
        pane.entries[std::size_t(rows[0] - 1)].isDir) {
        ErrorDialog(state.mainWindow, "You cannot view a directory.");
        return;
    }
    if (rows.size() > 1) {
        std::snprintf(text, sizeof text, "Please select only one %s file to view.", side);
        InfoDialog(state.mainWindow, text);
        return;
    }
    std::vector<XferInfo> items;
    if (!BuildXferList(state, remote, items)) return;
    // One row is selected by now, so the first item is the file to view.
    std::string name = items[0].name;
    Widget dialog = nullptr;
    bool loaded = false;
    if (remote) {
        std::string back = CurrentDirOrExit();
        // The download is made to land in the private directory by changing into it, and the file
        // is then opened by its bare name. The text has to be loaded inside this block, because
        // dir deletes the file on leaving it, and the old working directory is restored before
        // that.
        ViewDirectory dir;
        if (dir.path().empty() || !ChangeLocalDir(dir.path())) {
            ErrorDialog(state.mainWindow, "An error occured setting up a temporary directory.");
            return;
        }
        RunDownload(state, false, items);
        dialog = ViewDialog(state);
        loaded = LoadTextView(ViewText(dialog), name);
        ChangeLocalDir(back);
    } else {
        dialog = ViewDialog(state);
        loaded = LoadTextView(ViewText(dialog), name);
    }
    // A download that brought no file also shows up here, as a text that could not be loaded. The
    // dialog has not been managed yet, so it goes without having appeared.
    if (!loaded) {
        XtDestroyWidget(XtParent(dialog));
        ErrorDialog(state.mainWindow, "Error viewing file.");
        return;
    }
    XtManageChild(dialog);
}
