// Hash tables for group names, message ids, subjects and the active file.
// Whole tables are built and dropped per group, so entries are recycled.
#include "hash.h"

#include "final.h"
#include "util.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vonk {

struct HASHENT {
    HASHENT* he_next;
    HASHDATUM he_data;
    int he_keylen;
};

struct HASHTABLE {
    HASHENT** ht_addr;
    unsigned ht_size;
    char ht_magic;
    HASHCMPFUNC ht_cmp;
};

static const char HASHMAG = static_cast<char>(0xAF);
static const int MAXFREE = 600;

// The tables' shared free list and the place the last fetch missed, where
// hashstorelast stores.
struct HashState {
    HASHENT* hefree = nullptr;       // entries freed, kept for reuse
    int hefreecount = 0;             // how many (at most MAXFREE)
    HASHENT** slast_nextp = nullptr; // where the key last looked up and not found goes
    int slast_keylen = 0;            // that key's length
};
static HashState the_hash;
static HashState& hash_state() {
    return the_hash;
}

static int default_cmp(const char* key, int keylen, HASHDATUM data) {
    return memcmp(key, data.dat_ptr, keylen);
}

HASHTABLE* hashcreate(unsigned size, HASHCMPFUNC cmp) {
    if (size < 1) size = 1;
    auto* tbl = static_cast<HASHTABLE*>(safemalloc(sizeof(HASHTABLE)));
    // NOLINTNEXTLINE(bugprone-sizeof-expression): an array of pointers
    tbl->ht_addr = static_cast<HASHENT**>(safemalloc(size * sizeof(HASHENT*)));
    for (unsigned i = 0; i < size; i++)
        tbl->ht_addr[i] = nullptr;
    tbl->ht_size = size;
    tbl->ht_magic = HASHMAG;
    tbl->ht_cmp = cmp ? cmp : default_cmp;
    return tbl;
}

static void hefree_put(HASHENT* he) {
    if (hash_state().hefreecount >= MAXFREE) {
        free(he);
        return;
    }
    he->he_next = hash_state().hefree;
    hash_state().hefree = he;
    hash_state().hefreecount++;
}

static HASHENT* healloc() {
    if (!hash_state().hefree) return static_cast<HASHENT*>(safemalloc(sizeof(HASHENT)));
    HASHENT* he = hash_state().hefree;
    hash_state().hefree = he->he_next;
    hash_state().hefreecount--;
    return he;
}

int hash_free_count() {
    return hash_state().hefreecount;
}

void hashdestroy(HASHTABLE* tbl) {
    if (!tbl || tbl->ht_magic != HASHMAG) return;
    for (unsigned i = 0; i < tbl->ht_size; i++) {
        HASHENT* he = tbl->ht_addr[i];
        while (he) {
            HASHENT* next = he->he_next;
            hefree_put(he);
            he = next;
        }
    }
    tbl->ht_magic = 0;
    free(tbl->ht_addr);
    free(tbl);
    hash_state().slast_nextp = nullptr;
}

unsigned hash(const char* key, int length) {
    unsigned sum = 0;
    for (int i = 0; i < length; i++)
        sum += static_cast<unsigned>(static_cast<int>(static_cast<signed char>(key[i])));
    return sum;
}

static HASHENT** hashfind(HASHTABLE* tbl, const char* key, int keylen) {
    if (!tbl || tbl->ht_magic != HASHMAG) {
        fputs("Hash table is invalid.", stderr);
        finalize(1);
    }
    HASHENT** nextp = &tbl->ht_addr[hash(key, keylen) % tbl->ht_size];
    for (HASHENT* he = *nextp; he; nextp = &he->he_next, he = *nextp)
        if (he->he_keylen == keylen && tbl->ht_cmp(key, keylen, he->he_data) == 0) break;
    return nextp;
}

// Stores data in the slot a lookup found: over the entry there, or in a new
// entry hung into the chain at that place.
static void store_at(HASHENT** nextp, int keylen, HASHDATUM data) {
    if (*nextp) {
        (*nextp)->he_data = data;
        return;
    }
    HASHENT* he = healloc();
    he->he_next = nullptr;
    he->he_data = data;
    he->he_keylen = keylen;
    *nextp = he;
}

void hashstore(HASHTABLE* tbl, const char* key, int keylen, HASHDATUM data) {
    store_at(hashfind(tbl, key, keylen), keylen, data);
}

HASHDATUM hashfetch(HASHTABLE* tbl, const char* key, int keylen) {
    HASHENT** nextp = hashfind(tbl, key, keylen);
    hash_state().slast_nextp = nextp;
    hash_state().slast_keylen = keylen;
    if (*nextp) return (*nextp)->he_data;
    return HASHDATUM{};
}

void hashstorelast(HASHDATUM data) {
    if (!hash_state().slast_nextp) return;
    store_at(hash_state().slast_nextp, hash_state().slast_keylen, data);
}

void hashdelete(HASHTABLE* tbl, const char* key, int keylen) {
    HASHENT** nextp = hashfind(tbl, key, keylen);
    HASHENT* he = *nextp;
    if (!he) return;
    *nextp = he->he_next;
    if (hash_state().slast_nextp &&
        (*hash_state().slast_nextp == he || hash_state().slast_nextp == &he->he_next))
        hash_state().slast_nextp = nullptr;
    hefree_put(he);
}

void hashwalk(HASHTABLE* tbl, HASHWALKFUNC fn, int value) {
    if (!tbl || tbl->ht_magic != HASHMAG) return;
    for (unsigned i = 0; i < tbl->ht_size; i++)
        for (HASHENT* he = tbl->ht_addr[i]; he; he = he->he_next)
            fn(&he->he_data, value);
}

} // namespace vonk
