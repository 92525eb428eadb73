// The file dialog (see xFileDialog.h).
#include "xFileDialog.h"

#include <QDir>
#include <QEvent>
#include <QFontMetrics>

#include <algorithm>
#include <dirent.h>
#include <fnmatch.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "compat/xText.h"
#include "xLook.h"
#include "xMaxCharWidth.h"
#include "xMessageBox.h"

// Lets the user browse directories and choose a file name. dir_, filter_ and hidden_ are the state
// behind the lists: the handlers change one of them and call refill, which reads the directory
// anew. Names travel as raw bytes while the lists show a readable form; pick remembers the bytes
// behind the name in the file line and chosenName gives them back. A choice ends in haveSelection,
// which opens a directory or emits fileSelected and accepts. The static calls build a modal
// dialog, run exec and read selectedFile before it goes.
static xWidgetResInfo dialogPath(const xWidgetResInfo* path) {
    return xWidgetResInfo(path, "filedialog", "FileDialog");
}

// The dialog base copies the path it is given; the temporary lives as long.
static const xWidgetResInfo* lending(const xWidgetResInfo& path) {
    return &path;
}

static void error(const QByteArray& text) {
    xMessageBox::message("Error", text.constData());
}

// Paths are cleaned as Latin-1 text, which carries every byte unchanged.
static QByteArray cleanPath(const QByteArray& path) {
    return QDir::cleanPath(QString::fromLatin1(path)).toLatin1();
}

static bool isDirectory(const QByteArray& path) {
    struct stat st {};
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A listed name as the list shows it: undecodable bytes and control
// characters (a newline in a name) become replacement characters, so each
// name is one row.
static QString shownName(const QByteArray& name) {
    QString text = QString::fromUtf8(name);
    for (QChar& c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) c = QChar::ReplacementCharacter;
    return text;
}

// QDir's name filters: patterns separated by ";" or blanks, letter case
// ignored.
static bool matchesFilter(const QByteArray& filter, const QByteArray& name) {
    // "*.c; *.h" becomes "*.c  *.h" and splits into "*.c", "" and "*.h"; the empty piece is
    // skipped. An empty filter therefore matches no file.
    for (const QByteArray& p : filter.simplified().replace(';', ' ').split(' '))
        if (!p.isEmpty() && ::fnmatch(p.constData(), name.constData(), FNM_CASEFOLD) == 0)
            return true;
    return false;
}

struct Listing {
    std::vector<QByteArray> dirs, files;
};

// "." and ".." always; other names starting with "." only when hidden
// files are shown; files by the filter.
static Listing listDirectory(const QByteArray& dir, const QByteArray& filter, bool hidden) {
    Listing out;
    const std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.constData()), &::closedir);
    if (!d) return out;
    while (const dirent* e = ::readdir(d.get())) {
        const QByteArray name(e->d_name);
        const bool dots = name == "." || name == "..";
        if (!dots && name.startsWith('.') && !hidden) continue;
        struct stat st {};
        // stat follows symbolic links, so a link to a directory is listed as one; an entry that
        // fails, such as a dangling link, is left out of both lists.
        if (::stat((dir + '/' + name).constData(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode))
            out.dirs.push_back(name);
        else if (!dots && matchesFilter(filter, name))
            out.files.push_back(name);
    }
    std::sort(out.dirs.begin(), out.dirs.end());
    std::sort(out.files.begin(), out.files.end());
    return out;
}

xFileDialog::xFileDialog(const xWidgetResInfo* path, const char* dir, const char* file,
                         const char* filter, QWidget* parent, const char* name, bool mustExist,
                         bool modal)
    : xDialog(lending(dialogPath(path)), parent, name, modal), path_(dialogPath(path)) {
    build(dir, file, filter, mustExist);
}

xFileDialog::xFileDialog(const xWidgetResInfo* path, QWidget* parent, const char* name,
                         bool mustExist, bool modal)
    : xDialog(lending(dialogPath(path)), parent, name, modal), path_(dialogPath(path)) {
    build(nullptr, nullptr, nullptr, mustExist);
}

static xLineEdit* line(const xWidgetResInfo* path, QWidget* parent, const char* label,
                       const QByteArray& text) {
    auto* l = new xLineEdit(path, parent, nullptr, 0);
    l->setMargins(3, 0);
    l->setLabel(label);
    l->setText(text.constData());
    return l;
}

void xFileDialog::build(const char* dir, const char* file, const char* filter, bool mustExist) {
    setDefPalette(this, &path_);
    setDefFont(this, &path_);
    xFrame* main = new xFrame(&path_, this, nullptr);
    main->setOrientation(0);
    main->setWidgetSpacing(0);
    fileLine_ = line(&path_, main, "File:", QByteArray(file ? file : ""));
    // A name given by the caller must survive the highlight of the first row at the end of this
    // method; haveHighlight leaves the file line alone while this is set.
    keepPreset_ = file && *file;

    listRow_ = new xFrame(&path_, main, nullptr);
    listRow_->setOrientation(1);
    listRow_->setWidgetSpacing(0);
    listRow_->setMargins(0, 0);
    for (xListBox** list : {&dirList_, &fileList_}) {
        *list = new xListBox(&path_, listRow_, nullptr);
        QFontMetrics fm((*list)->font());
        (*list)->resize(15 * xMaxCharWidth((*list)->font()), 10 * fm.lineSpacing() - 2);
        listRow_->addWidget(*list);
    }

    QByteArray start = dir ? QByteArray(dir) : QByteArray();
    // dir_ must be absolute, since resolved() and selectedFile() put it in front of names. With
    // the working directory "/home/u", "../tmp" becomes "/home/u/../tmp" and cleans to
    // "/home/tmp".
    if (!start.startsWith('/')) {
        char here[4096];
        const QByteArray cwd = ::getcwd(here, sizeof here) ? QByteArray(here) : QByteArray("/");
        start = start.isEmpty() ? cwd : cwd + '/' + start;
    }
    dir_ = cleanPath(start);
    filter_ = filter && *filter ? QByteArray(filter) : QByteArray("*");
    // Runs before pathLine_ and filterLine_ exist, so refill must keep to the two lists and the
    // dir_, filter_ and hidden_ fields.
    refill();
    listRow_->fitFrame(nullptr, false);

    pathLine_ = line(&path_, main, "Path:", dir_);
    filterLine_ = line(&path_, main, "Filter:", filter_);

    options_ = new xFrame(&path_, this, nullptr);
    options_->setOrientation(0);
    options_->setMargins(5, 10);
    options_->setWidgetSpacing(5);
    options_->setFrameShape(QFrame::Panel);
    options_->setFrameShadow(QFrame::Raised);
    hiddenBox_ = new xCheckBox(&path_, options_, nullptr, "Show Hidden Files", 0);
    mustExistBox_ = new xCheckBox(&path_, options_, nullptr, "File Must Exist", 0);
    mustExistBox_->setChecked(mustExist);
    options_->addWidget(hiddenBox_);
    options_->addWidget(mustExistBox_);
    options_->fitFrame(nullptr, false);

    main->setFrameShape(QFrame::Panel);
    main->setFrameShadow(QFrame::Raised);
    main->setMargins(0, 10);
    main->addWidget(fileLine_);
    main->addWidget(listRow_);
    main->addWidget(pathLine_);
    main->addWidget(filterLine_);
    main->fitFrame(nullptr, false);

    buttons_ = new xPshBtnFrame(&path_, this, nullptr, true);
    buttons_->setMargins(10, 10);
    buttons_->setFrameShape(QFrame::Panel);
    buttons_->setFrameShadow(QFrame::Raised);
    buttons_->setOrientation(1);
    // The numbers are the ids that haveButton switches on.
    buttons_->addButton("Select", 2);
    buttons_->addButton("Filter", 1);
    buttons_->addButton("Cancel", 0);

    setWidgetSpacing(0);
    setMargins(0, 0);
    addWidget(main);
    addWidget(options_);
    addWidget(buttons_);

    connect(buttons_, &xPshBtnFrame::clicked, this, &xFileDialog::haveButton);
    connect(hiddenBox_, &QCheckBox::clicked, this, [this] { toggleHidden(); });
    connect(fileLine_, &xLineEdit::returnPressed, this, [this] { haveSelection(); });
    connect(filterLine_, &xLineEdit::returnPressed, this, &xFileDialog::setFilter);
    connect(pathLine_, &xLineEdit::returnPressed, this, &xFileDialog::newPath);
    connect(dirList_, &xQListBox::selected, this, [this](int i) { moveToDirectory(i); });
    connect(fileList_, &xQListBox::selected, this, [this](int i) { haveSelection(i); });
    connect(fileList_, &xQListBox::highlighted, this, &xFileDialog::haveHighlight);
    // Keys arrive at the list itself and mouse presses at its viewport, so eventFilter has to
    // watch both.
    fileList_->installEventFilter(this);
    // A press on the item that is already current changes no highlight.
    connect(fileList_, &xQListBox::pressedItem, this, &xFileDialog::haveHighlight);
    fileList_->viewport()->installEventFilter(this);

    initFrame(nullptr);
    if (fileList_->count() > 0) fileList_->setCurrentItem(0);
    fileList_->setFocus();
}

void xFileDialog::refill() {
    const Listing l = listDirectory(dir_, filter_, hidden_);
    for (auto [list, names] : {std::pair{dirList_, &l.dirs}, std::pair{fileList_, &l.files}}) {
        list->clear();
        // Each row gets the name's own bytes and a separate form for display, because replacement
        // characters cannot be turned back into a path.
        for (const QByteArray& name : *names)
            list->insertItem(name, -1, shownName(name));
    }
}

// Relative names start from dir_, not from the process's working directory: ".." in "/home/u"
// gives "/home".
QByteArray xFileDialog::resolved(const QByteArray& name) const {
    return cleanPath(name.startsWith('/') ? name : dir_ + '/' + name);
}

// The line may read back something other than name, for instance when name has bytes the field
// cannot show. Keeping both lets chosenName tell an untouched pick from an edited one, so the line
// must be set before it is read.
void xFileDialog::pick(const QByteArray& name) {
    fileLine_->setText(name.constData());
    picked_ = name;
    pickedShown_ = fileLine_->text();
}

QByteArray xFileDialog::chosenName() const {
    const QByteArray typed = fileLine_->text();
    // A null picked_ means nothing was picked; once the user edits the line it no longer equals
    // pickedShown_ and the typed text counts.
    return !picked_.isNull() && typed == pickedShown_ ? picked_ : typed;
}

void xFileDialog::moveToDirectory(const char* name) {
    const QByteArray raw(name ? name : "");
    const QByteArray target = resolved(raw);
    // Both checks come before dir_ changes, so a refused move leaves the lists and the path line
    // as they were.
    if (!isDirectory(target)) {
        error("Error: " + raw + ": Directory does not exist!");
        return;
    }
    if (::access(target.constData(), R_OK | X_OK) != 0) {
        error("Error: " + raw + ": Directory is not Readable!");
        return;
    }
    dir_ = target;
    refill();
    pathLine_->setText(dir_.constData());
    if (fileList_->count() > 0) fileList_->setCurrentItem(0);
    fileList_->setFocus();
}

void xFileDialog::moveToDirectory(int i) {
    moveToDirectory(dirList_->text(i).constData());
}

void xFileDialog::haveSelection() {
    QByteArray name = chosenName();
    if (name.isEmpty() && fileList_->currentItem() >= 0)
        name = fileList_->text(fileList_->currentItem());
    if (name.isEmpty()) {
        error("No File Selected");
        return;
    }
    const QByteArray full = resolved(name);
    // A directory is entered, not returned, and the line is emptied so that its name is not taken
    // for a file name next.
    if (isDirectory(full)) {
        moveToDirectory(full.constData());
        fileLine_->setText("");
        return;
    }
    if (mustExistBox_->isChecked() && ::access(full.constData(), F_OK) != 0) {
        error("Error: " + name + ": File Does Not exists");
        return;
    }
    const QByteArray chosen = chosenName();
    emit fileSelected(chosen.constData());
    accept();
}

// The directory test is made here too, since the entry may have changed after the listing was
// read. pick puts the name in the file line, where haveSelection() and later selectedFile() read
// it.
void xFileDialog::haveSelection(int i) {
    const QByteArray name = fileList_->text(i);
    if (isDirectory(resolved(name))) {
        moveToDirectory(name.constData());
        return;
    }
    pick(name);
    haveSelection();
}

void xFileDialog::haveHighlight(int i) {
    if (keepPreset_) return;
    pick(fileList_->text(i));
}

// The filter sees a press or key before the list does, so keepPreset_ is already off when the
// resulting highlight arrives. The event is passed on and the list still acts on it.
bool xFileDialog::eventFilter(QObject* watched, QEvent* event) {
    // A click or a key in the file list is the user choosing from it.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress)
        keepPreset_ = false;
    return xDialog::eventFilter(watched, event);
}

void xFileDialog::haveButton(int id) {
    switch (id) {
    case 0:
        reject();
        break;
    case 1:
        setFilter();
        break;
    case 2:
        if (fileLine_->edit()->rawText().isEmpty() && fileList_->currentItem() >= 0)
            haveSelection(fileList_->currentItem());
        else
            haveSelection();
        break;
    default:
        break;
    }
}

void xFileDialog::setFilter() {
    QByteArray filter = filterLine_->text();
    // An empty filter would match no file, so it is turned into "*", in the field as well.
    if (filter.isEmpty()) {
        filter = "*";
        filterLine_->setText("*");
    }
    filter_ = filter;
    refill();
}

void xFileDialog::newPath() {
    const QByteArray text = pathLine_->text();
    if (isDirectory(resolved(text)))
        moveToDirectory(text.constData());
    else
        error("Error: No Such Directory: " + text);
}

void xFileDialog::toggleHidden() {
    hidden_ = hiddenBox_->isChecked();
    refill();
}

// setChecked() does not emit clicked(), so the refill has to be started by hand.
void xFileDialog::setShowHidden(bool on) {
    hiddenBox_->setChecked(on);
    toggleHidden();
}

void xFileDialog::setMustExist(bool on) {
    mustExistBox_->setChecked(on);
}

int xFileDialog::exec(const char* file) {
    // Built once and shown many times: the listing is the directory's now.
    refill();
    // Null keeps the line and the pick as they are. Any string replaces the line and forgets the
    // pick, and a non-empty one also becomes a preset that highlights do not overwrite.
    if (file) {
        fileLine_->setText(file);
        picked_ = QByteArray();
    }
    if (file && *file) keepPreset_ = true;
    return xDialog::exec() == QDialog::Accepted ? 1 : 0;
}

// Joined without cleaning: in "/tmp", "a.txt" gives "/tmp/a.txt", and a typed "../b" gives
// "/tmp/../b".
QByteArray xFileDialog::selectedFile() {
    const QByteArray name = chosenName();
    if (name.startsWith('/')) return name;
    return dir_ + '/' + name;
}

QByteArray xFileDialog::runStatic(const xWidgetResInfo* path, const char* dir, const char* file,
                                  const char* filter, QWidget* parent, const char* name,
                                  bool mustExist, const char* caption) {
    xFileDialog d(path, dir, file, filter, parent, name, mustExist, true);
    d.setWindowTitle(caption);
    // A preset such as ".profile" would otherwise be missing from the list.
    if (file && file[0] == '.') d.setShowHidden(true);
    // Passing null keeps the preset given to the constructor. Cancel returns an empty string, not
    // a null one.
    return d.exec(nullptr) ? d.selectedFile() : QByteArray("");
}

QByteArray xFileDialog::getOpenFileName(const xWidgetResInfo* path, const char* dir,
                                        const char* file, const char* filter, QWidget* parent,
                                        const char* name) {
    return runStatic(path, dir, file, filter, parent, name, true, "Open");
}

QByteArray xFileDialog::getSaveFileName(const xWidgetResInfo* path, const char* dir,
                                        const char* file, const char* filter, QWidget* parent,
                                        const char* name) {
    // mustExist is off here, so a name that does not exist yet is accepted.
    return runStatic(path, dir, file, filter, parent, name, false, "Save As");
}
