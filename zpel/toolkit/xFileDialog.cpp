// The file dialog (see xFileDialog.h).
#include "xFileDialog.h"

#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>

#include "compat/xText.h"
#include "xLook.h"
#include "xMaxCharWidth.h"
#include "xMessageBox.h"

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

    const QString start = dir ? QFile::decodeName(dir) : QDir::currentPath();
    dirs_ = QDir(start, "*", QDir::Name, QDir::Dirs);
    const QString nameFilter = filter && *filter ? QString::fromUtf8(filter) : QString("*");
    files_ = QDir(start, nameFilter, QDir::Name, QDir::Files);
    refill();
    listRow_->fitFrame(nullptr, false);

    pathLine_ = line(&path_, main, "Path:", QFile::encodeName(dirs_.absolutePath()));
    filterLine_ = line(&path_, main, "Filter:", nameFilter.toUtf8());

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
    fileList_->installEventFilter(this);
    // A press on the item that is already current changes no highlight.
    connect(fileList_, &QListWidget::itemPressed, this,
            [this](QListWidgetItem* item) { haveHighlight(fileList_->row(item)); });
    fileList_->viewport()->installEventFilter(this);

    initFrame(nullptr);
    if (fileList_->count() > 0) fileList_->setCurrentItem(0);
    fileList_->setFocus();
}

void xFileDialog::refill() {
    dirs_.refresh();
    files_.refresh();
    for (auto [list, dir] : {std::pair{dirList_, &dirs_}, std::pair{fileList_, &files_}}) {
        list->clear();
        for (const QString& entry : dir->entryList())
            list->insertItem(QFile::encodeName(entry));
    }
}

QString xFileDialog::resolved(const QByteArray& name) const {
    const QString n = QFile::decodeName(name);
    return QDir::cleanPath(n.startsWith('/') ? n : dirs_.absoluteFilePath(n));
}

void xFileDialog::moveToDirectory(const char* name) {
    const QByteArray raw(name ? name : "");
    const QString target = resolved(raw);
    QFileInfo info(target);
    if (!info.isDir()) {
        error("Error: " + raw + ": Directory does not exist!");
        return;
    }
    if (!info.isReadable() || !info.isExecutable()) {
        error("Error: " + raw + ": Directory is not Readable!");
        return;
    }
    dirs_.setPath(target);
    files_.setPath(target);
    refill();
    pathLine_->setText(QFile::encodeName(dirs_.absolutePath()).constData());
    if (fileList_->count() > 0) fileList_->setCurrentItem(0);
    fileList_->setFocus();
}

void xFileDialog::moveToDirectory(int i) {
    moveToDirectory(dirList_->text(i).constData());
}

void xFileDialog::haveSelection() {
    QByteArray name = fileLine_->text();
    if (name.isEmpty() && fileList_->currentItem() >= 0)
        name = fileList_->text(fileList_->currentItem());
    if (name.isEmpty()) {
        error("No File Selected");
        return;
    }
    const QString full = resolved(name);
    if (QFileInfo(full).isDir()) {
        moveToDirectory(QFile::encodeName(full).constData());
        fileLine_->setText("");
        return;
    }
    if (mustExistBox_->isChecked() && !QFileInfo::exists(full)) {
        error("Error: " + name + ": File Does Not exists");
        return;
    }
    const QByteArray chosen = fileLine_->text();
    emit fileSelected(chosen.constData());
    accept();
}

void xFileDialog::haveSelection(int i) {
    const QByteArray name = fileList_->text(i);
    if (QFileInfo(resolved(name)).isDir()) {
        moveToDirectory(name.constData());
        return;
    }
    fileLine_->setText(name.constData());
    haveSelection();
}

void xFileDialog::haveHighlight(int i) {
    if (keepPreset_) return;
    fileLine_->setText(fileList_->text(i).constData());
}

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
    if (filter.isEmpty()) {
        filter = "*";
        filterLine_->setText("*");
    }
    files_.setNameFilters({QString::fromUtf8(filter)});
    refill();
}

void xFileDialog::newPath() {
    const QByteArray text = pathLine_->text();
    if (QFileInfo(resolved(text)).isDir())
        moveToDirectory(text.constData());
    else
        error("Error: No Such Directory: " + text);
}

void xFileDialog::toggleHidden() {
    const QDir::Filters hidden = hiddenBox_->isChecked() ? QDir::Hidden : QDir::Filters();
    dirs_.setFilter(QDir::Dirs | hidden);
    files_.setFilter(QDir::Files | hidden);
    refill();
}

void xFileDialog::setShowHidden(bool on) {
    hiddenBox_->setChecked(on);
    toggleHidden();
}

void xFileDialog::setMustExist(bool on) {
    mustExistBox_->setChecked(on);
}

int xFileDialog::exec(const char* file) {
    if (file) fileLine_->setText(file);
    if (file && *file) keepPreset_ = true;
    return xDialog::exec() == QDialog::Accepted ? 1 : 0;
}

QByteArray xFileDialog::selectedFile() {
    const QByteArray text = fileLine_->text();
    if (text.startsWith('/')) return text;
    return QFile::encodeName(dirs_.absolutePath()) + '/' + text;
}

QByteArray xFileDialog::runStatic(const xWidgetResInfo* path, const char* dir, const char* file,
                                  const char* filter, QWidget* parent, const char* name,
                                  bool mustExist, const char* caption) {
    xFileDialog d(path, dir, file, filter, parent, name, mustExist, true);
    d.setWindowTitle(caption);
    if (file && file[0] == '.') d.setShowHidden(true);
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
    return runStatic(path, dir, file, filter, parent, name, false, "Save As");
}
