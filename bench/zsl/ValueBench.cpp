// Text form of a large nested value, map lookup (by text and by term keys)
// and functional add against the map's size, and the scanner's token rate
// on a 5 MB ZSL text.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <string>

#include "Z2Log.h"
#include "ZSLScanner.h"
#include "ZSLValue.h"

namespace {
// With ZSL_BENCH_KEEP_HEAP set, freed memory stays with the process, so the
// large-map figures show the copying itself rather than the kernel handing
// out fresh zeroed pages for every copy.
const bool heapKept = [] {
    // The lambda runs during static initialization, so the choice is made before main starts any
    // benchmark.
    if (!getenv("ZSL_BENCH_KEEP_HEAP")) return false;
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    return true;
}();

// Each of the 2000 maps gets five entries: a string, an integer, a float, a list of ten paths and
// a term. The text form therefore has to walk nested containers and not just one long list.
ZSLValue nestedValue() {
    ZSLList outer;
    for (int i = 0; i < 2000; ++i) {
        ZSLMap m;
        m->add(ZSLString("name"), ZSLString("item \"" + std::to_string(i) + "\"\n"));
        m->add(ZSLString("size"), ZSLInteger(i * 1000));
        m->add(ZSLString("ratio"), ZSLFloat(i / 7.0));
        ZSLList l;
        for (int j = 0; j < 10; ++j)
            l->add(ZSLPath(".a.b"));
        m->add(ZSLSymbol("items", true), l);
        ZSLTerm t("f", false);
        t->add(ZSLInteger(i));
        t->add(ZSLBoolean(true));
        m->add(ZSLInteger(i), t);
        outer->add(m);
    }
    return outer;
}

void BM_TextForm(benchmark::State& state) {
    ZSLValue v = nestedValue();
    size_t bytes = 0;
    for (auto _ : state) {
        std::string s = v.toString();
        // Adding up the real sizes makes the reported rate one of text produced, not of memory
        // held by the value.
        bytes += s.size();
        benchmark::DoNotOptimize(s.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_TextForm);

// The keys run from "key0" to "key" plus n-1 without duplicates, so the map ends up with exactly n
// entries.
ZSLMap mapOfSize(int n) {
    ZSLMap m;
    for (int i = 0; i < n; ++i)
        m->add(ZSLString("key" + std::to_string(i)), ZSLInteger(i));
    return m;
}

void BM_MapLookup(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    ZSLMap m = mapOfSize(n);
    std::vector<ZSLValue> keys;
    // The keys are built before the timed loop, so making strings costs nothing there. The step
    // 7919 shares no factor with the sizes used and scatters the lookups: with n = 1000, i = 1
    // gives key919 and i = 2 gives key838. The remainder is below n, so every lookup finds an
    // entry.
    for (int i = 0; i < 1024; ++i)
        keys.push_back(ZSLString("key" + std::to_string((i * 7919) % n)));
    size_t k = 0;
    for (auto _ : state) {
        // The mask wraps the counter around the 1024 keys; it works only because that number is a
        // power of two.
        ZSLValue v = m->value(keys[k++ & 1023]);
        benchmark::DoNotOptimize(v.rep());
    }
}
BENCHMARK(BM_MapLookup)->Arg(1000)->Arg(10000)->Arg(100000);

// Keys as the front-ends' QueryDialog makes them: `Id(`m, `iN) terms, looked
// up by terms made apart.
ZSLTerm idKey(int i) {
    ZSLTerm t("Id", true);
    t->add(ZSLSymbol("m", true));
    t->add(ZSLSymbol("i" + std::to_string(i), true));
    return t;
}

void BM_MapTermKeyLookup(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    ZSLMap m;
    for (int i = 0; i < n; ++i)
        m->add(idKey(i), ZSLBoolean(true));
    std::vector<ZSLValue> keys;
    // These terms share no representation with the keys in the map, so a match has to come from
    // their contents.
    for (int i = 0; i < 1024; ++i)
        keys.push_back(idKey((i * 7919) % n));
    size_t k = 0;
    for (auto _ : state) {
        ZSLValue v = m->value(keys[k++ & 1023]);
        benchmark::DoNotOptimize(v.rep());
    }
    // The size is recorded so that Complexity() can fit the times of the three runs to a growth
    // curve.
    state.SetComplexityN(n);
}
BENCHMARK(BM_MapTermKeyLookup)->Arg(1000)->Arg(10000)->Arg(100000)->Complexity();

void BM_MapFunctionalAdd(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    ZSLMap m = mapOfSize(n);
    // No key made by mapOfSize equals this one, so the operation timed is an insertion and not a
    // replacement.
    ZSLString key("new key");
    ZSLInteger value(1);
    for (auto _ : state) {
        ZSLMap bigger = m->functionalAdd(key, value);
        benchmark::DoNotOptimize(bigger.rep());
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_MapFunctionalAdd)->Arg(1000)->Arg(10000)->Arg(100000)->Complexity();

std::string zslText(size_t bytes) {
    std::string unit =
        "{ integer i = 0; /* counter */ while (i < 10) { x = add(x, [1.5, \"text\\n\", "
        ".a.b, `sym, $[\"k\": 0x1F]]); i = i + 1; } return x; }\n";
    std::string s;
    // Only whole units are appended, so the text may pass the requested size by less than one
    // unit, which the reserve allows for.
    s.reserve(bytes + unit.size());
    while (s.size() < bytes)
        s += unit;
    return s;
}

class Quiet : public Z2LogReceiver {
  public:
    void logEntry(int, int, const std::string&, const char*, long long,
                  const std::string&) override {}
};

void BM_ScannerTokens(benchmark::State& state) {
    // Static, because the receiver stays registered after this function returns.
    static Quiet quiet;
    setCurrentLogReceiver(&quiet);
    std::string text = zslText(5 << 20);
    int64_t tokens = 0;
    for (auto _ : state) {
        // A scanner is used up once yylex answers 0 at the end of the text, so each iteration
        // needs a new one.
        ZSLScanner scanner(text.c_str());
        scanner.setBuffered();
        while (scanner.yylex() != 0)
            ++tokens;
    }
    state.SetItemsProcessed(tokens);
    state.SetBytesProcessed(static_cast<int64_t>(text.size()) * state.iterations());
}
BENCHMARK(BM_ScannerTokens)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
