// The process-wide device list, its records and resources, and the
// memory operations, which throw std::bad_alloc when memory runs out.
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unistd.h>

#include "hd.h"

namespace {
// One contiguous array of which the first deviceCount records are in use. It can move when it
// grows, so a pointer to a record holds only until the next hd_new_record; the index of a record
// stays good until hd_release.
hd_t* devices = nullptr;
unsigned deviceCount = 0;
// Records are appended by the thousand on a big machine: the list grows
// by doubling, not one record at a time.
size_t deviceCapacity = 0;

// Uses write rather than stdio, so that reporting the failure needs no buffer when memory is
// short.
[[noreturn]] void oops(const char* message) {
    ssize_t ignored = write(2, message, strlen(message));
    (void)ignored;
    throw std::bad_alloc();
}

// Frees what the record owns, not the record, which is part of the array. Fields never set are
// null from hd_new_record, and free accepts null.
void freeRecord(hd_t& d) {
    for (char* text : {d.dev_name, d.vend_name, d.sub_dev_name, d.sub_vend_name, d.rev_name,
                       d.serial, d.err_text1, d.err_text2, d.unix_dev_name})
        free(text);
    hd_clear_res(&d.res);
    hd_free_extra(&d);
}

bool hasEntry(const hd_res_list* list, unsigned kind, uint64_t number) {
    for (unsigned i = 0; i < list->count; ++i)
        if (list->items[i].kind == kind && list->items[i].a == number) return true;
    return false;
}

// The device list is searched again for each entry, so a number that occurs twice in collected is
// added only once.
void mergeNumbers(hd_res_list* device, const hd_res_list* collected, unsigned kind) {
    for (unsigned i = 0; i < collected->count; ++i) {
        const hd_res& r = collected->items[i];
        if (r.kind == kind && !hasEntry(device, kind, r.a)) hd_add_res(device, kind, r.a, 0, 0);
    }
}
} // namespace

void* hd_alloc(size_t count, size_t size) {
    // Zero counts and sizes are raised to 1, because calloc may return null for an empty request,
    // which would look like a failure here.
    void* p = calloc(count ? count : 1, size ? size : 1);
    if (!p) oops("memory oops 1\n");
    return p;
}

// Adds one zeroed element to an array of n; size must not be 0, as it divides. If realloc fails,
// the old array is untouched and still belongs to the caller, whose pointer is not yet overwritten
// when the exception leaves.
void* hd_grow(void* array, size_t n, size_t size) {
    if (n + 1 > SIZE_MAX / size) oops("memory oops 7\n");
    void* p = realloc(array, (n + 1) * size);
    if (!p) oops("memory oops 7\n");
    memset(static_cast<char*>(p) + n * size, 0, size);
    return p;
}

char* hd_strdup(const char* text) {
    if (!text) return nullptr;
    char* p = strdup(text);
    if (!p) oops("memory oops 2\n");
    return p;
}

// Returns null so that a caller can free a pointer and clear it in one assignment.
void* hd_free(void* p) {
    free(p);
    return nullptr;
}

// ext_kind decides how ext is read, so the texts inside must go before the block that holds them,
// and the kind is reset last. A second call then finds nothing to free.
void hd_free_extra(hd_t* d) {
    if (d->ext_kind == ext_cdrom && d->ext) {
        auto* info = static_cast<hd_cdrom_info*>(d->ext);
        for (char* text : {info->volume, info->publisher, info->preparer, info->application,
                           info->creation_date})
            free(text);
    }
    if (d->ext_kind == ext_cpu && d->ext) {
        auto* cpu = static_cast<hd_cpu_info*>(d->ext);
        free(cpu->vend_name);
        free(cpu->model_name);
    }
    if (d->ext_kind == ext_isapnp) {
        delete static_cast<hd_isapnp_list*>(d->ext);
        // The list was released with delete, so the pointer is cleared to keep the free below from
        // releasing it again.
        d->ext = nullptr;
    }
    d->ext = hd_free(d->ext);
    d->ext_kind = ext_none;
}

hd_t* hd_list() {
    return deviceCount ? devices : nullptr;
}

unsigned hd_count() {
    return deviceCount;
}

hd_t* hd_new_record() {
    if (deviceCount == deviceCapacity) {
        // The capacity goes 16, 32, 64 and so on. It must also fit an unsigned, the type of
        // deviceCount and of the record index.
        size_t capacity = deviceCapacity ? 2 * deviceCapacity : 16;
        if (capacity > UINT_MAX || capacity > SIZE_MAX / sizeof(hd_t)) oops("memory oops 7\n");
        void* p = realloc(devices, capacity * sizeof(hd_t));
        if (!p) oops("memory oops 7\n");
        devices = static_cast<hd_t*>(p);
        deviceCapacity = capacity;
    }
    hd_t* d = &devices[deviceCount++];
    memset(d, 0, sizeof *d);
    // The count has already been raised, so indexes begin at 1, and hd_record can answer null for
    // 0.
    d->index = deviceCount;
    return d;
}

hd_t* hd_record(unsigned index) {
    return index >= 1 && index <= deviceCount ? &devices[index - 1] : nullptr;
}

// Leaves an empty list that can be filled again; every record pointer and text taken from it is
// invalid afterwards.
void hd_release() {
    for (unsigned i = 0; i < deviceCount; ++i)
        freeRecord(devices[i]);
    devices = static_cast<hd_t*>(hd_free(devices));
    deviceCount = 0;
    deviceCapacity = 0;
}

void hd_add_res(hd_res_list* list, unsigned kind, uint64_t a, uint64_t b, uint64_t c) {
    // hd_grow may move the items, so pointers into the list do not outlast this call. The count is
    // raised only after the growth has succeeded.
    list->items = static_cast<hd_res*>(hd_grow(list->items, list->count, sizeof(hd_res)));
    list->items[list->count++] = hd_res{kind, a, b, c};
}

void hd_clear_res(hd_res_list* list) {
    list->items = static_cast<hd_res*>(hd_free(list->items));
    list->count = 0;
}

uint64_t hd_res_value(const hd_t* record, unsigned kind, unsigned n) {
    // n counts from 0 among the entries of that kind alone: with io, irq, io and n = 1, the third
    // entry is returned. A result of 0 can mean a missing entry as well as a stored 0.
    for (unsigned i = 0; i < record->res.count; ++i)
        if (record->res.items[i].kind == kind && n-- == 0) return record->res.items[i].a;
    return 0;
}

void hd_merge_io(hd_res_list* device, const hd_res_list* collected) {
    for (unsigned i = 0; i < collected->count; ++i) {
        const hd_res& r = collected->items[i];
        if (r.kind != res_io) continue;
        hd_res* same = nullptr;
        unsigned matches = 0;
        for (unsigned j = 0; j < device->count; ++j)
            if (device->items[j].kind == res_io && device->items[j].a == r.a) {
                same = &device->items[j];
                ++matches;
            }
        // A single entry for the port that has no b yet is completed in place: port 0x3f8 with b 0
        // takes over a collected b of 8. In other cases the collected range becomes an entry of
        // its own.
        if (matches == 1 && same->b == 0) {
            same->b = r.b;
            same->c = r.c;
        } else {
            hd_add_res(device, res_io, r.a, r.b, 0);
        }
    }
}

void hd_merge_irq(hd_res_list* device, const hd_res_list* collected) {
    mergeNumbers(device, collected, res_irq);
}

void hd_merge_dma(hd_res_list* device, const hd_res_list* collected) {
    mergeNumbers(device, collected, res_dma);
}

bool hd_query_excludes(const hd_query* q, long bus, long slot, long func, long base_class,
                       long sub_class, long prog_if) {
    if (!q) return false;
    auto differs = [&](unsigned option, long own, unsigned wanted) {
        // A negative own value means not known and never excludes. The test for it comes before
        // the cast, which would turn -1 into a huge number.
        return (q->options & option) && own >= 0 && static_cast<unsigned long>(own) != wanted;
    };
    return differs(opt_bus, bus, q->bus) || differs(opt_slot, slot, q->slot) ||
           differs(opt_func, func, q->func) || differs(opt_class, base_class, q->base_class) ||
           differs(opt_sub_class, sub_class, q->sub_class) ||
           differs(opt_prog_if, prog_if, q->prog_if);
}
