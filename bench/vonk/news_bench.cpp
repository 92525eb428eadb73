// Close matches for a mistyped group name over a 20,000-line active list,
// and counting a .newsrc read list.
#include "ngdata.h"
#include "ngsrch.h"
#include "rcln.h"
#include "term.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

using namespace vonk;

static void BM_NearMiss(benchmark::State& state) {
    active_state().actfile.clear();
    for (int i = 0; i < 20000; i++)
        active_state().actfile +=
            "comp.group" + std::to_string(i) + ".talk 0000000010 0000000001 y\n";
    index_active();
    // the "(I assume you meant ...)" lines go nowhere while timing
    fflush(stdout);
    int saved = dup(1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    long found = 0;
    for (auto _ : state) {
        reader_state().ngname = "comp.gruop12345.talk"; // one exchange away from one name
        if (find_close_match(command_line())) found++;
    }
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
    close(null);
    benchmark::DoNotOptimize(found);
    state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_NearMiss)->Unit(benchmark::kMillisecond);

static void BM_ParseReadList(benchmark::State& state) {
    std::string list = " 1-100";
    for (int i = 102; i < 20000; i += 2)
        list += "," + std::to_string(i);
    for (auto _ : state)
        benchmark::DoNotOptimize(parse_readlist(list.c_str()).size());
}
BENCHMARK(BM_ParseReadList)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
