// FdiskAgent: Read and Write of a disk's partition table through fdisk.
#include "FdiskAgent.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "FdiskAccess.h"
#include "Z2Log.h"

namespace {

const char* const component = "ag_fdisk";

// Disk names are device paths below /dev; anything else (a "..", a blank or
// a shell character) never reaches the partitioner.
bool validDisk(const std::string& name) {
    if (name.empty()) return false;
    for (char c : name)
        if (!(std::islower(static_cast<unsigned char>(c)) ||
              std::isdigit(static_cast<unsigned char>(c))))
            return false;
    return true;
}

std::string text(const ZSLValue& v) {
    return v.isNull() ? std::string("nil") : v.toString();
}

ZSLValue member(const ZSLValue& map, const char* key) {
    return static_cast<const ZSLMapRep*>(map.rep())->value(ZSLString(key));
}

bool isTrue(const ZSLValue& map, const char* key) {
    ZSLValue v = member(map, key);
    return !v.isNull() && v->isBoolean() && static_cast<ZSLBooleanRep*>(v.rep())->value();
}

bool isInteger(const ZSLValue& v) {
    return !v.isNull() && v->isInteger();
}

int integer(const ZSLValue& v) {
    return static_cast<int>(static_cast<ZSLIntegerRep*>(v.rep())->value());
}

ZSLValue invalidTable(const ZSLValue& value) {
    logMessage(3, component, 21, "invalid partition table: %s", text(value).c_str());
    return ZSLBoolean(false);
}

const char* typeSymbol(const PartitionEntry& e) {
    if (e.kind == kindExtended) return "extended";
    return e.number <= 4 ? "primary" : "logical";
}

ZSLValue description(const PartitionEntry& e) {
    ZSLMap map;
    map->add(ZSLString("type"), ZSLSymbol(typeSymbol(e), true));
    map->add(ZSLString("nr"), ZSLInteger(int64_t{e.number}));
    map->add(ZSLString("fsid"), ZSLInteger(int64_t{e.id}));
    map->add(ZSLString("fstype"), ZSLString(e.typeName));
    ZSLList region;
    region->add(ZSLInteger(int64_t{e.firstCylinder} - 1));
    region->add(ZSLInteger(int64_t{e.lastCylinder} - e.firstCylinder + 1));
    map->add(ZSLString("region"), region);
    return map;
}

// A partition as the table must hold it after a Write: its cylinders and
// its id (extended ones by kind, as fdisk gives them an id of its own).
struct Wanted {
    int first, last;
    bool extended;
    unsigned id;
    bool matches(const PartitionEntry& e) const {
        if (e.firstCylinder != first || e.lastCylinder != last) return false;
        return extended ? e.kind == kindExtended : e.id == id;
    }
};

// Whether the listing holds exactly the wanted partitions.
bool holdsExactly(const std::vector<PartitionEntry>& entries, std::vector<Wanted> wanted) {
    if (entries.size() != wanted.size()) return false;
    for (const PartitionEntry& e : entries) {
        auto it = std::find_if(wanted.begin(), wanted.end(),
                               [&](const Wanted& w) { return w.matches(e); });
        if (it == wanted.end()) return false;
        wanted.erase(it);
    }
    return true;
}

// Only a DOS table has the slots, kinds and cylinders the agent speaks of;
// a GPT listing read as one would name partitions that do not exist.
bool dosLabel(const FdiskAccess& access) {
    if (access.label().empty() || access.label() == "dos") return true;
    logMessage(3, component, 25, "%s has a %s disk label, not a DOS partition table",
               access.disk().c_str(), access.label().c_str());
    return false;
}

} // namespace

ZSLValue FdiskAgent::Read(const ZSLPath& path) {
    if (path->length() != 2 || !validDisk(path->component(0))) {
        logMessage(3, component, 1, "Path %s has incorrect length", path.toString().c_str());
        return ZSLVoid();
    }
    FdiskAccess access("/dev/" + path->component(0), true);
    const std::string& item = path->component(1);
    if (item == "partitions") {
        ZSLList list;
        if (!dosLabel(access)) return list;
        for (const PartitionEntry& e : access.partitions())
            list->add(description(e));
        return list;
    }
    if (item == "bytes_per_unit") {
        logMessage(0, component, 43, "bytes_per_unit");
        std::uint64_t size = std::uint64_t(access.heads()) * access.sectors() * 512;
        return ZSLInteger(static_cast<int64_t>(size / 1024 * 1024));
    }
    if (item == "disk_size") return ZSLInteger(static_cast<int64_t>(access.cylinders()));
    if (item == "max_primary") return ZSLInteger(int64_t{4});
    if (item == "has_extended") return ZSLBoolean(true);
    logMessage(3, component, 3, "unknown path %s", path.toString().c_str());
    return ZSLVoid();
}

ZSLValue FdiskAgent::Write(const ZSLPath& path, const ZSLValue& value) {
    if (getenv("Z2DEBUG"))
        logMessage(0, component, 75, "FdiskAgent::Write(%s, %s)", path.toString().c_str(),
                   text(value).c_str());
    if (path->length() != 2 || !validDisk(path->component(0))) {
        logMessage(3, component, 20, "Path %s has incorrect length", path.toString().c_str());
        return ZSLVoid();
    }
    FdiskAccess access("/dev/" + path->component(0), true);
    if (path->component(1) != "partitions") {
        logMessage(3, component, 23, "unknown or readonly path %s", path.toString().c_str());
        return ZSLVoid();
    }
    if (value.isNull() || !value->isList()) return invalidTable(value);
    const ZSLListRep* list = static_cast<const ZSLListRep*>(value.rep());
    for (int i = 0; i < list->size(); ++i) {
        const ZSLValue& e = list->at(i);
        if (e.isNull() || !e->isMap() || !isInteger(member(e, "nr"))) return invalidTable(value);
    }
    if (!dosLabel(access)) return ZSLBoolean(false);
    // Without a running partitioner nothing can be changed.
    if (!access.attached()) {
        logMessage(3, component, 22, "fdisk failed for %s", text(value).c_str());
        return ZSLBoolean(false);
    }
    std::set<int> doomed;
    for (int i = 0; i < list->size(); ++i)
        if (isTrue(list->at(i), "delete")) doomed.insert(integer(member(list->at(i), "nr")));
    std::vector<Wanted> wanted;
    for (const PartitionEntry& e : access.partitions())
        if (!doomed.count(e.number))
            wanted.push_back({e.firstCylinder, e.lastCylinder, e.kind == kindExtended, e.id});
    // Highest number first: deleting a logical partition renumbers those
    // after it, and the next deletion would hit the wrong one.
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
        logMessage(1, component, 41, "deleting partition %d", *it);
        access.deletePartition(*it);
    }
    for (int i = 0; i < list->size(); ++i) {
        const ZSLValue& e = list->at(i);
        if (getenv("Z2DEBUG")) logMessage(0, component, 73, "looking at %s", text(e).c_str());
        if (!isTrue(e, "create")) continue;
        ZSLValue type = member(e, "type"), fsid = member(e, "fsid"), region = member(e, "region");
        if (type.isNull() || !type->isSymbol() || !isInteger(fsid) || region.isNull() ||
            !region->isList())
            return invalidTable(value);
        const ZSLListRep* r = static_cast<const ZSLListRep*>(region.rep());
        if (r->size() != 2 || !isInteger(r->at(0)) || !isInteger(r->at(1)))
            return invalidTable(value);
        const std::string& symbol = static_cast<ZSLSymbolRep*>(type.rep())->symbol();
        int code = symbol == "primary"    ? kindPrimarySlot
                   : symbol == "extended" ? kindExtended
                   : symbol == "logical"  ? kindLogicalSlot
                                          : -1;
        if (code < 0) return invalidTable(value);
        int nr = integer(member(e, "nr"));
        int first = integer(r->at(0)) + 1;
        int last = integer(r->at(0)) + integer(r->at(1));
        std::string firstText = std::to_string(first), lastText = std::to_string(last);
        logMessage(1, component, 43, "creating partition: type %d, nr %d, start %s, end %s", code,
                   nr, firstText.c_str(), lastText.c_str());
        if (!access.createPartition(code, nr, firstText, lastText)) {
            logMessage(3, component, 22, "fdisk failed for %s", text(e).c_str());
            return ZSLBoolean(false);
        }
        // fdisk numbers logical partitions itself: the new one is the entry
        // at the asked cylinder.
        if (code == kindLogicalSlot) {
            int asked = nr;
            nr = -1;
            for (const PartitionEntry& p : access.partitions())
                if (p.firstCylinder == first && p.kind != kindExtended) nr = p.number;
            if (nr < 0) {
                logMessage(3, component, 22, "fdisk failed for %s", text(e).c_str());
                return ZSLBoolean(false);
            }
            // A script that goes on with the number it asked for would work
            // on another partition: a Read answers the numbers as they are.
            if (nr != asked)
                logMessage(2, component, 45, "logical partition: asked for %d, made %d", asked, nr);
        }
        unsigned id = static_cast<unsigned>(integer(fsid));
        if (code != kindExtended) {
            logMessage(1, component, 44, "setting type of partition %d to %x", nr, id);
            access.setPartitionType(nr, id);
        }
        wanted.push_back({first, last, code == kindExtended, id});
    }
    if (!access.changed()) return ZSLBoolean(true);
    // Written only when the table is exactly what was asked for.
    if (!holdsExactly(access.partitions(), wanted)) {
        logMessage(3, component, 24, "partition table differs from the request, not written: %s",
                   text(value).c_str());
        return ZSLBoolean(false);
    }
    access.writeTable();
    return ZSLBoolean(true);
}

ZSLValue FdiskAgent::Dir(const ZSLPath&) {
    return ZSLList();
}
