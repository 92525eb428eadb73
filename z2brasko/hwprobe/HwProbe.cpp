// HwProbe: the path tables, path resolution in read and directory modes,
// the selections and the probe runs.
#include "HwProbe.h"

#include <cstdlib>
#include <new>

#include "Z2Log.h"

namespace {
const char* const component = "probe";

// One step of a path. The code is what a device record or the switch in checkPath is compared
// with; a null sub makes the row a leaf. A row with a null name ends each table, and the loops
// rely on it.
struct PathRow {
    const char* name;
    long code;
    const PathRow* sub;
};

// The codes are compared directly with the bus field of the device records, so they must keep the
// library's numbering.
const PathRow busTable[] = {
    {"none", 0, nullptr},     {"isa", 1, nullptr},      {"eisa", 2, nullptr},
    {"mc", 3, nullptr},       {"pci", 4, nullptr},      {"pcmcia", 5, nullptr},
    {"nubus", 6, nullptr},    {"cardbus", 7, nullptr},  {"other", 8, nullptr},
    {"ps2", 128, nullptr},    {"serial", 129, nullptr}, {"parallel", 130, nullptr},
    {"floppy", 131, nullptr}, {"scsi", 132, nullptr},   {"ide", 133, nullptr},
    {nullptr, 0, nullptr}};

const PathRow storageTable[] = {{"scsi", 0, nullptr}, {"ide", 1, nullptr},  {"floppy", 2, nullptr},
                                {"ipi", 3, nullptr},  {"raid", 4, nullptr}, {"other", 128, nullptr},
                                {nullptr, 0, nullptr}};
const PathRow displayTable[] = {
    {"vga", 0, nullptr}, {"xga", 1, nullptr}, {"other", 128, nullptr}, {nullptr, 0, nullptr}};
const PathRow commTable[] = {
    {"ser", 0, nullptr}, {"par", 1, nullptr}, {"other", 128, nullptr}, {nullptr, 0, nullptr}};
const PathRow systemTable[] = {{"pic", 0, nullptr}, {"dma", 1, nullptr},     {"timer", 2, nullptr},
                               {"rtc", 3, nullptr}, {"other", 128, nullptr}, {nullptr, 0, nullptr}};
const PathRow inputTable[] = {{"keyboard", 0, nullptr},
                              {"digit", 1, nullptr},
                              {"mouse", 2, nullptr},
                              {"other", 128, nullptr},
                              {nullptr, 0, nullptr}};
const PathRow internalTable[] = {
    {"none", 0, nullptr}, {"isapnp", 1, nullptr}, {"memory", 2, nullptr}, {"cpu", 3, nullptr},
    {"fpu", 4, nullptr},  {"bios", 5, nullptr},   {nullptr, 0, nullptr}};
const PathRow mouseTable[] = {
    {"ps2", 0, nullptr}, {"serial", 1, nullptr}, {"bus", 2, nullptr}, {nullptr, 0, nullptr}};
const PathRow storageDeviceTable[] = {{"disk", 0, nullptr},    {"tape", 1, nullptr},
                                      {"cdrom", 2, nullptr},   {"floppy", 3, nullptr},
                                      {"other", 128, nullptr}, {nullptr, 0, nullptr}};

// The codes are matched against base_class, those of the sub-tables against sub_class. A class
// without a sub-table is a leaf and is selected whole, whatever its sub-class.
const PathRow classTable[] = {{"none", 0, nullptr},
                              {"storage", 1, storageTable},
                              {"network", 2, nullptr},
                              {"display", 3, displayTable},
                              {"multimedia", 4, nullptr},
                              {"memory", 5, nullptr},
                              {"bridge", 6, nullptr},
                              {"comm", 7, commTable},
                              {"system", 8, systemTable},
                              {"input", 9, inputTable},
                              {"docking", 10, nullptr},
                              {"processor", 11, nullptr},
                              {"serial", 12, nullptr},
                              {"other", 255, nullptr},
                              {"monitor", 256, nullptr},
                              {"internal", 257, internalTable},
                              {"modem", 258, nullptr},
                              {"isdn", 259, nullptr},
                              {"ps2", 260, nullptr},
                              {"mouse", 261, mouseTable},
                              {"storage_device", 262, storageDeviceTable},
                              {nullptr, 0, nullptr}};

// These codes are the cases of the switch in checkPath and must change together with it. Reading
// the root visits the rows in this order, so "again" probes only after both device maps have been
// built.
const PathRow topTable[] = {{"bybus", 0, busTable},
                            {"byclass", 1, classTable},
                            {"again", 2, nullptr},
                            {nullptr, 0, nullptr}};

// Level-0 entries are kept only with Z2DEBUG set; the ones that show whole
// answers are not even formatted without it.
bool tracing() {
    return getenv("Z2DEBUG") != nullptr;
}

// The empty handle is tested first, before anything is called through it.
bool isNil(const ZSLValue& v) {
    return v.isNull() || v->isVoid();
}
} // namespace

// A failed probe is not reported here; the members then tell Read, which logs it and answers void.
HwProbe::HwProbe() {
    probe();
}

HwProbe::~HwProbe() {
    hd_release();
}

// Fills the list and count that Read and the two selections work on. It runs from the constructor
// and again for a read of "again"; true means that at least one device was found.
bool HwProbe::probe() {
    // Opening the first two serial lines keeps their interrupts in the
    // kernel's table while the system resources are read.
    hd_query query{};
    query.options = opt_serial_open;
    try {
        deviceList_ = hd_run_probes(&deviceCount_, &query);
    } catch (const std::bad_alloc&) {
        // The records made so far go: every read answers "hw probe failed".
        hd_release();
        // Both members are reset because the release has ended the records' life; Read recognises
        // the failure by them.
        deviceList_ = nullptr;
        deviceCount_ = 0;
        return false;
    }
    return deviceList_ != nullptr && deviceCount_ > 0;
}

// Also the step by which checkPath descends: each name below a table is read through here, so the
// list is checked anew for every one.
ZSLValue HwProbe::Read(const ZSLPath& path) {
    if (!deviceList_ || deviceCount_ == 0) {
        logMessage(3, component, 5, "hw probe failed");
        return ZSLVoid();
    }
    logMessage(0, component, 6, "Read (%s)", path.toString().c_str());
    return checkPath(path, true);
}

// Needs no devices, since the names come from the tables alone; it answers even after a failed
// probe.
ZSLValue HwProbe::Dir(const ZSLPath& path) {
    return checkPath(path, false);
}

ZSLValue HwProbe::Write(const ZSLPath& path, const ZSLValue& value) {
    logMessage(0, component, 7, "Write (%s:%s)", path.toString().c_str(),
               value.isNull() ? "" : value.toString().c_str());
    logMessage(2, component, 8, "read-only");
    return ZSLVoid();
}

// Walks the path through the nested tables, noting one code for each component. If it ends on a
// table, directory mode lists the names and read mode gathers a map by reading each name below. If
// it ends on a leaf, read mode runs the selection or the new probe. For example, the components
// byclass, storage, ide give the codes 1, 1, 1 and end in selectByClass(1, 1).
ZSLValue HwProbe::checkPath(const ZSLPath& path, bool readMode) {
    logMessage(0, component, 9, "checkPath (%s)", path.toString().c_str());
    long code[3] = {-1, -1, -1};
    const PathRow* table = topTable;
    int index = 0;
    int length = path->length();
    while (index < length) {
        // Names must match exactly; the search stops at the closing row, whose null name then
        // means that the component is unknown.
        const PathRow* row = table;
        while (row->name && path->component(index) != row->name)
            ++row;
        if (!row->name) {
            logMessage(2, component, 10, "Unrecognized path '%s'", path.toString().c_str());
            return ZSLVoid();
        }
        code[index] = row->code;
        table = row->sub;
        // A leaf ends the walk, and components after it are not looked at. A null table is also
        // what marks the leaf for the code below.
        if (!table) break;
        // Keeps index within code[]. The present tables are three levels deep, so a leaf ends the
        // walk before this does; a fourth level would need a longer array.
        if (++index >= 3) break;
    }
    logMessage(0, component, 11, "checkPath (cidx %d, len %d)", index, length);
    ZSLValue answer = ZSLNull();
    // With a table left, index is the number of components used so far. An empty path leaves
    // topTable and 0, and so answers for the root.
    if (table) {
        if (!readMode) {
            ZSLList names;
            for (const PathRow* row = table; row->name; ++row)
                names->add(ZSLString(row->name));
            answer = names;
        } else {
            ZSLMap map;
            for (const PathRow* row = table; row->name; ++row) {
                // A new path for each row: the components walked so far plus this row's name.
                ZSLPath sub;
                for (int i = 0; i < index; ++i)
                    sub->append(path->component(i));
                sub->append(row->name);
                ZSLValue v = Read(sub);
                if (tracing())
                    logMessage(0, component, 12, "Read(%s) -> %s", sub.toString().c_str(),
                               v.isNull() ? "nix" : v.toString().c_str());
                // Names without devices are left out, but an empty map is not an empty list and
                // stays: "storage" appears under "byclass" even when none of its sub-classes has a
                // device.
                if (isNil(v) || (v->isList() && static_cast<ZSLListRep*>(v.rep())->isEmpty()))
                    continue;
                map->add(ZSLString(row->name), v);
            }
            answer = map;
        }
    } else if (readMode) {
        // code[0] is the row of topTable. The later codes stay -1 where the path had no such
        // component.
        switch (code[0]) {
        case 0:
            answer = selectByBus(code[1]);
            break;
        case 1:
            answer = selectByClass(code[1], code[2]);
            break;
        case 2:
            answer = ZSLBoolean(probe());
            break;
        default:
            break;
        }
    }
    // A directory request on a leaf leaves the answer null; callers get void for it.
    if (answer.isNull()) answer = ZSLVoid();
    if (tracing()) logMessage(0, component, 13, "--> checkPath (%s)", answer.toString().c_str());
    return answer;
}

// Scans the whole list in probe order. No match gives void instead of an empty list, and the map
// built in checkPath then omits the bus.
ZSLValue HwProbe::selectByBus(long bus) {
    ZSLList list;
    for (unsigned i = 0; i < deviceCount_; ++i) {
        if (static_cast<long>(deviceList_[i].bus) != bus) continue;
        // The whole list goes along because the map may include the device that this one is
        // attached to.
        ZSLValue map = hwDeviceMap(&deviceList_[i], deviceList_, deviceCount_);
        if (!isNil(map)) list->add(map);
    }
    if (list->isEmpty()) return ZSLVoid();
    return list;
}

ZSLValue HwProbe::selectByClass(long base_class, long sub_class) {
    ZSLList list;
    for (unsigned i = 0; i < deviceCount_; ++i) {
        const hd_t& d = deviceList_[i];
        if (static_cast<long>(d.base_class) != base_class) continue;
        // -1 stands for any sub-class. It arrives for classes that are leaves, such as "network";
        // a class with a sub-table is read one sub-class at a time.
        if (sub_class != -1 && static_cast<long>(d.sub_class) != sub_class) continue;
        ZSLValue map = hwDeviceMap(&d, deviceList_, deviceCount_);
        if (!isNil(map)) list->add(map);
    }
    if (list->isEmpty()) return ZSLVoid();
    return list;
}
