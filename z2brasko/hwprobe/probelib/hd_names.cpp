// The hardware name list: the line format, the tables and the lookups.
#include "hd_names.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {
// Turns the text list into six tables and answers lookups by scanning them from the front.
// Unindented lines set the parser's state, and the tab-indented lines below are read according to
// it. The tables load on the first lookup or addition and are shared by the whole process.
// Returned texts point into table entries, so a reload, or an addition to the same table, can make
// them invalid.
struct NameEntry {
    unsigned key1, key2, key3, key4, class_code;
    std::string driver, name;
    bool has_driver;
};

struct Tables {
    std::vector<NameEntry> buses, classes, sub_classes, vendors, devices, sub_devices;
};

Tables tables;
bool loaded = false;

// The parser's state between lines.
struct Parser {
    // Kind of the last top line: 'B' bus, 'C' class, 'V' or 'S' for a numeric vendor or
    // sub-vendor, the small letter for a three-letter one, and 0 before the first.
    char state = 0;
    unsigned key = 0; // the current class, vendor or sub-vendor
    // Set by device lines and used by the two-tab lines under them.
    unsigned device = 0;
    int line = 0;
};

// Takes a driver text in brackets off the front: "[abc] Card" gives driver "abc" and name "Card".
// Without a closing bracket the whole text is the name. "[]" yields an empty driver that still
// counts as present.
void splitName(const char* text, NameEntry& e) {
    e.has_driver = false;
    if (text[0] == '[') {
        if (const char* end = strchr(text + 1, ']')) {
            e.driver.assign(text + 1, static_cast<size_t>(end - text - 1));
            e.has_driver = true;
            text = end + 1;
            while (*text == ' ' || *text == '\t')
                ++text;
        }
    }
    e.name = text;
}

// The first name for an id stays. Vendor and sub-vendor lines share this table, so the same id may
// well turn up twice.
void addVendor(unsigned id, const char* name) {
    for (const NameEntry& e : tables.vendors)
        if (e.key1 == id) return;
    tables.vendors.push_back(NameEntry{id, 0, 0, 0, 0, "", name, false});
}

void addDevice(std::vector<NameEntry>& table, unsigned k1, unsigned k2, unsigned k3, unsigned k4,
               unsigned class_code, const char* text) {
    NameEntry e{k1, k2, k3, k4, class_code, "", "", false};
    splitName(text, e);
    table.push_back(std::move(e));
}

bool fourthIsBlank(const char* line, size_t at) {
    // The length is tested first, so a short line is not read past its end.
    return strlen(line) > at && (line[at] == ' ' || line[at] == '\t');
}

void topLine(Parser& p, const char* line) {
    unsigned id;
    char letters[4], name[201];
    // Buses and classes go first: "B 1 x" also has a blank at index 3 and would otherwise be taken
    // for a three-letter vendor.
    if (sscanf(line, "B %x %200[^\n]", &id, name) == 2) {
        tables.buses.push_back(NameEntry{id, 0, 0, 0, 0, "", name, false});
        p.state = 'B';
        p.key = p.device = 0;
    } else if (sscanf(line, "C %x %200[^\n]", &id, name) == 2) {
        tables.classes.push_back(NameEntry{id, 0, 0, 0, 0, "", name, false});
        p.state = 'C';
        // Vendor lines look alike, so the column of the blank decides: three characters and a
        // blank are letters, as in "PNP Name", while "1022 Name" goes on to the hex form.
        p.key = id;
    } else if (fourthIsBlank(line, 3) && sscanf(line, "%3s %200[^\n]", letters, name) == 2) {
        p.state = 'v';
        p.key = hd_eisa_id(letters);
        p.device = 0;
        addVendor(p.key, name);
    } else if (sscanf(line, "%x %200[^\n]", &id, name) == 2) {
        p.state = 'V';
        p.key = id;
        p.device = 0;
        addVendor(id, name);
    } else if (fourthIsBlank(line, 5) && sscanf(line, "S %3s %200[^\n]", letters, name) == 2) {
        p.state = 's';
        p.key = hd_eisa_id(letters);
        p.device = 0;
        addVendor(p.key, name);
    } else if (sscanf(line, "S %x %200[^\n]", &id, name) == 2) {
        p.state = 'S';
        p.key = id;
        p.device = 0;
        addVendor(id, name);
    } else {
        fprintf(stderr, "oops at line %d\n", p.line);
    }
}

void oneTabLine(Parser& p, const char* line) {
    unsigned id, cls;
    char name[201];
    bool ok = false;
    switch (p.state) {
    case 'v':
    case 's': {
        // An id may carry a class code after a dot: "0f13.210 Name" gives id 0x0f13 and class
        // 0x210. The form without the dot is tried second and sets the class to 0.
        if (sscanf(line, " %x.%x %200[^\n]", &id, &cls, name) == 3)
            ok = true;
        else if (sscanf(line, " %x %200[^\n]", &id, name) == 2) {
            cls = 0;
            ok = true;
        }
        if (!ok) break;
        if (p.state == 'v') {
            // The extra bit keeps these products apart from numeric ones, and lookups must pass it
            // too. The value is also kept for the sub-device lines that follow.
            p.device = id | 0x10000;
            addDevice(tables.devices, p.key, p.device, 0, 0, cls, name);
        } else {
            // Zero vendor and device mark an entry that fits any device; findSubDevice looks at
            // those in its second pass.
            addDevice(tables.sub_devices, 0, 0, p.key, id | 0x10000, cls, name);
        }
        return;
    }
    case 'V':
        if (sscanf(line, " %x %200[^\n]", &id, name) != 2) break;
        p.device = id;
        addDevice(tables.devices, p.key, id, 0, 0, 0, name);
        return;
    case 'C':
        if (sscanf(line, " %x %200[^\n]", &id, name) != 2) break;
        // Sub-classes are stored under their class, since the same number means something else in
        // another class.
        tables.sub_classes.push_back(NameEntry{p.key, id, 0, 0, 0, "", name, false});
        return;
    case 'S':
        if (sscanf(line, " %x %200[^\n]", &id, name) != 2) break;
        addDevice(tables.sub_devices, 0, 0, p.key, id, 0, name);
        return;
    default:
        break;
    }
    fprintf(stderr, "oops2 at line %d\n", p.line);
}

// Reads a sub-device of the current device. False means a malformed line, or a state that has no
// such level.
bool twoTabLine(Parser& p, const char* line) {
    unsigned a, b, cls = 0;
    char letters[4], name[201];
    if (p.state == 'v') {
        if (sscanf(line, " %3s%x.%x %200[^\n]", letters, &a, &cls, name) != 4) {
            // The failed first attempt may already have stored something here.
            cls = 0;
            if (sscanf(line, " %3s%x %200[^\n]", letters, &a, name) != 3) return false;
        }
        addDevice(tables.sub_devices, p.key, p.device, hd_eisa_id(letters), a | 0x10000, cls, name);
        return true;
    }
    if (p.state == 'V') {
        // The eight digits hold the sub-device first and the sub-vendor second: "12345678 Name" is
        // stored as sub-vendor 0x5678, sub-device 0x1234. That is why b comes before a in the next
        // call.
        if (sscanf(line, " %4x%4x %200[^\n]", &a, &b, name) != 3) return false;
        addDevice(tables.sub_devices, p.key, p.device, b, a, 0, name);
        return true;
    }
    return false;
}

void parseLine(Parser& p, const char* line) {
    ++p.line;
    // Blank lines and comments leave the state alone, so they may stand between a vendor and its
    // devices.
    if (line[0] == '\n' || line[0] == '#' || line[0] == ';' || line[0] == 0) return;
    if (line[0] != '\t') return topLine(p, line);
    if (line[1] == '\t') {
        if (twoTabLine(p, line + 2)) return;
        fprintf(stderr, "oops3 at line %d\n", p.line);
    }
    oneTabLine(p, line + 1);
}

// Lines are read in pieces of at most 255 characters, as fgets with a
// 256-byte buffer would cut them.
void parseText(const char* text, size_t length) {
    Parser p;
    size_t at = 0;
    char buf[256];
    while (at < length) {
        size_t n = 0;
        while (at < length && n < sizeof buf - 1) {
            char c = text[at++];
            buf[n++] = c;
            if (c == '\n') break;
        }
        buf[n] = 0;
        parseLine(p, buf);
    }
}

void ensureLoaded() {
    if (!loaded) hd_load_names();
}

// Searches twice, so an entry for this very device wins even when one for any device stands
// earlier in the list.
const NameEntry* findSubDevice(unsigned vendor, unsigned device, unsigned sub_vendor,
                               unsigned sub_device) {
    ensureLoaded();
    for (const NameEntry& e : tables.sub_devices)
        if (e.key1 == vendor && e.key2 == device && e.key3 == sub_vendor && e.key4 == sub_device)
            return &e;
    for (const NameEntry& e : tables.sub_devices)
        if (e.key1 == 0 && e.key2 == 0 && e.key3 == sub_vendor && e.key4 == sub_device) return &e;
    return nullptr;
}

const NameEntry* findDevice(unsigned vendor, unsigned device) {
    ensureLoaded();
    for (const NameEntry& e : tables.devices)
        if (e.key1 == vendor && e.key2 == device) return &e;
    return nullptr;
}
} // namespace

void hd_load_names_from(const char* text, size_t length) {
    tables = Tables();
    // Marked as loaded even if the text is empty; otherwise the next lookup would replace these
    // tables with the regular list.
    loaded = true;
    parseText(text, length);
}

void hd_load_names() {
    tables = Tables();
    loaded = true;
    // Never from the working directory: the driver texts become module
    // commands that scripts run as root.
    if (FILE* f = hd_open_file("/lib/Zarn2/id_list")) {
        std::string text;
        char chunk[65536];
        size_t n;
        while ((n = fread(chunk, 1, sizeof chunk, f)) > 0)
            text.append(chunk, n);
        fclose(f);
        parseText(text.data(), text.size());
        // A file that opens replaces the built-in list entirely; the two are never merged.
        return;
    }
    parseText(hd_builtin_names, strlen(hd_builtin_names));
}

const char* hd_bus_name(unsigned bus) {
    ensureLoaded();
    for (const NameEntry& e : tables.buses)
        if (e.key1 == bus) return e.name.c_str();
    return nullptr;
}

const char* hd_class_name(unsigned base_class) {
    ensureLoaded();
    for (const NameEntry& e : tables.classes)
        if (e.key1 == base_class) return e.name.c_str();
    return nullptr;
}

const char* hd_sub_class_name(unsigned base_class, unsigned sub_class) {
    ensureLoaded();
    for (const NameEntry& e : tables.sub_classes)
        if (e.key1 == base_class && e.key2 == sub_class) return e.name.c_str();
    // An unknown sub-class is answered with the name of its class.
    return hd_class_name(base_class);
}

const char* hd_vendor_name(unsigned vendor) {
    ensureLoaded();
    for (const NameEntry& e : tables.vendors)
        if (e.key1 == vendor) return e.name.c_str();
    return nullptr;
}

const char* hd_device_name(unsigned vendor, unsigned device) {
    const NameEntry* e = findDevice(vendor, device);
    return e ? e->name.c_str() : nullptr;
}

unsigned hd_device_class(unsigned vendor, unsigned device) {
    const NameEntry* e = findDevice(vendor, device);
    return e ? e->class_code : 0;
}

const char* hd_device_driver(unsigned vendor, unsigned device) {
    const NameEntry* e = findDevice(vendor, device);
    // An entry without brackets gives null, while "[]" gives an empty text.
    return e && e->has_driver ? e->driver.c_str() : nullptr;
}

const char* hd_sub_device_name(unsigned vendor, unsigned device, unsigned sub_vendor,
                               unsigned sub_device) {
    const NameEntry* e = findSubDevice(vendor, device, sub_vendor, sub_device);
    return e ? e->name.c_str() : nullptr;
}

unsigned hd_sub_device_class(unsigned vendor, unsigned device, unsigned sub_vendor,
                             unsigned sub_device) {
    const NameEntry* e = findSubDevice(vendor, device, sub_vendor, sub_device);
    return e ? e->class_code : 0;
}

const char* hd_sub_device_driver(unsigned vendor, unsigned device, unsigned sub_vendor,
                                 unsigned sub_device) {
    const NameEntry* e = findSubDevice(vendor, device, sub_vendor, sub_device);
    return e && e->has_driver ? e->driver.c_str() : nullptr;
}

void hd_add_device_name(unsigned vendor, unsigned device, const char* name) {
    ensureLoaded();
    // Goes to the end of the table, so an entry already there for the same device keeps winning.
    // The name is stored as given: brackets are not split off, and the class code is 0.
    tables.devices.push_back(NameEntry{vendor, device, 0, 0, 0, "", name, false});
}

void hd_add_sub_device_name(unsigned vendor, unsigned device, unsigned sub_vendor,
                            unsigned sub_device, const char* name) {
    ensureLoaded();
    // Appended as well, yet with a real vendor and device it still beats a list entry that fits
    // any device.
    tables.sub_devices.push_back(
        NameEntry{vendor, device, sub_vendor, sub_device, 0, "", name, false});
}
