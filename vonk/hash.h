// Chained hash table with a caller-supplied comparison: the key itself is
// not stored, the comparison finds it through the datum.
#pragma once

namespace vonk {

struct HASHDATUM {
    char* dat_ptr = nullptr;
    unsigned dat_len = 0;
};

using HASHCMPFUNC = int (*)(const char* key, int keylen, HASHDATUM data);
using HASHWALKFUNC = int (*)(HASHDATUM* data, int value);

struct HASHENT;
struct HASHTABLE;

HASHTABLE* hashcreate(unsigned size, HASHCMPFUNC cmp);
void hashdestroy(HASHTABLE* tbl);
unsigned hash(const char* key, int length);
void hashstore(HASHTABLE* tbl, const char* key, int keylen, HASHDATUM data);
HASHDATUM hashfetch(HASHTABLE* tbl, const char* key, int keylen);
void hashstorelast(HASHDATUM data);
void hashdelete(HASHTABLE* tbl, const char* key, int keylen);
void hashwalk(HASHTABLE* tbl, HASHWALKFUNC fn, int value);
int hash_free_count(); // entries kept for reuse (at most 600)

} // namespace vonk
