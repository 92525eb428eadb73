// Building, querying and extending the process-wide resource database.
#include "xResources.h"

#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <cstdlib>
#include <cstring>
#include <string>

// Merges several resource sources into one Xrm database and answers lookups by instance and class
// path. The constructor does the merging, and the first object built becomes the one instance()
// returns. Afterwards put and putClass store single values under a widget's path, while
// setWdgetInit slips in defaults that leave existing entries alone.
static xResources* processDb = nullptr;

// Stays null when there are no lines; Xrm creates the database on the first line put into it.
static XrmDatabase lineDatabase(const char** lines) {
    XrmDatabase db = nullptr;
    for (; lines && *lines; ++lines)
        XrmPutLineResource(&db, *lines);
    return db;
}

// File names are built whole: a long HOME or program name is read as it is.
static XrmDatabase fileDatabase(const std::string& name) {
    return XrmGetFileDatabase(name.c_str());
}

// "/usr/bin/prog" gives "prog"; a name without a slash is used whole.
static std::string baseName(const char* argv0) {
    if (!argv0) return std::string();
    const char* slash = std::strrchr(argv0, '/');
    return slash ? slash + 1 : argv0;
}

xResources::xResources(const char** builtIn, xResOptionTable** options, int count, int* argc,
                       char** argv, const char* extraFile) {
    XrmInitialize();
    XrmDatabase builtInDb = lineDatabase(builtIn);
    const char* home = std::getenv("HOME");
    db_ = fileDatabase(std::string(home ? home : "") + "/.Xdefaults");
    XrmDatabase extraDb = extraFile ? fileDatabase(extraFile) : nullptr;
    std::string base = baseName(argv && argc && *argc > 0 ? argv[0] : nullptr);
    XrmDatabase appDb = fileDatabase(appDefaultsDir + base);
    XrmDatabase cmdDb = nullptr;
    if (options && *options && count > 0 && argc && argv)
        XrmParseCommand(&cmdDb, static_cast<XrmOptionDescRec*>(*options), count, base.c_str(), argc,
                        argv);

    // Combining consumes the source database.
    if (builtInDb) XrmCombineDatabase(builtInDb, &db_, False);
    // False keeps an entry the target already has, True replaces it. For the same specifier the
    // order is therefore command line, extra file, .Xdefaults, built-in lines, application
    // defaults, strongest first.
    if (appDb) XrmCombineDatabase(appDb, &db_, False);
    if (extraDb) XrmCombineDatabase(extraDb, &db_, True);
    if (cmdDb) XrmCombineDatabase(cmdDb, &db_, True);
    if (!processDb) processDb = this;
}

xResources::~xResources() {
    // Cleared only by the registered object, so destroying a second database leaves the first one
    // reachable.
    if (processDb == this) processDb = nullptr;
    if (db_) XrmDestroyDatabase(db_);
}

xResources* xResources::instance() {
    return processDb;
}

static std::string specifier(const QByteArray& path, const char* name) {
    std::string s(path.constData(), size_t(path.size()));
    s += '.';
    s += name ? name : "";
    return s;
}

const char* xResources::get(const xWidgetResInfo* path, const char* name,
                            const char* className) const {
    if (!db_ || !path) return nullptr;
    std::string inst = specifier(path->instancePath(), name);
    std::string cls = specifier(path->classPath(), className);
    char* type = nullptr;
    XrmValue value{0, nullptr};
    // Xrm matches both full names level by level, so an entry written with classes or a loose "*"
    // is found too.
    if (!XrmGetResource(db_, inst.c_str(), cls.c_str(), &type, &value)) return nullptr;
    return value.addr;
}

// Xrm copies the value, so the caller's text need not outlive the call; a null value is stored as
// an empty string.
static void putString(XrmDatabase* db, const std::string& spec, const char* value) {
    XrmValue v;
    v.addr = const_cast<char*>(value ? value : "");
    // The terminator is stored too: get hands the value out as a C string.
    v.size = unsigned(std::strlen(v.addr) + 1);
    XrmPutResource(db, spec.c_str(), "String", &v);
}

void xResources::put(const xWidgetResInfo* path, const char* name, const char* value) {
    if (path) putString(&db_, specifier(path->instancePath(), name), value);
}

void xResources::putClass(const xWidgetResInfo* path, const char* className, const char* value) {
    if (path) putString(&db_, specifier(path->classPath(), className), value);
}

void xResources::setWdgetInit(const char** lines) {
    XrmDatabase more = lineDatabase(lines);
    if (more) XrmCombineDatabase(more, &db_, False);
}
