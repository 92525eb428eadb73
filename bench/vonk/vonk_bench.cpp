// The regex engine over 10,000 subjects and 50 patterns, and %-escape
// expansion of a followup header template.
#include "common.h"
#include "corpus.h"
#include "intrp.h"
#include "search.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <map>
#include <string>

using namespace vonk;

// Times two parts of the reader: matching compiled patterns against the generated subjects, and
// expanding a header template. Both do their preparation before the timed loop, so pattern
// compilation and interpreter set-up are not counted. The expansion benchmark works through global
// state, filling in the reader's current group and installing a header lookup that answers from a
// fixed map.
static void BM_RegexSubjects(benchmark::State& state) {
    std::vector<std::string> subs = vonkbench::subjects();
    std::vector<std::string> pats = vonkbench::patterns();
    // Sized up front, so each element keeps its address from init_compex to free_compex.
    std::vector<COMPEX> compiled(pats.size());
    for (size_t i = 0; i < pats.size(); i++) {
        init_compex(&compiled[i]);
        compile(&compiled[i], pats[i].c_str(), true, state.range(0) != 0);
    }
    long matches = 0;
    for (auto _ : state) {
        for (COMPEX& c : compiled)
            for (const std::string& s : subs)
                if (execute(&c, s.c_str())) matches++;
    }
    benchmark::DoNotOptimize(matches);
    // Each pass does the same matching, so the average is the count for one pass and can be
    // compared between runs.
    state.counters["matches/run"] =
        static_cast<double>(matches) / static_cast<double>(state.iterations());
    // One item is one pattern tried on one subject, 500000 a pass.
    state.SetItemsProcessed(state.iterations() * static_cast<long>(subs.size() * pats.size()));
    for (COMPEX& c : compiled)
        free_compex(&c);
}
// Runs twice, with the argument passed to compile as its last flag: 0 for off, 1 for on.
BENCHMARK(BM_RegexSubjects)->Arg(0)->Arg(1)->ArgName("fold")->Unit(benchmark::kMillisecond);

static std::map<std::string, std::string> headers = {
    {"Subject", "Re: kernel patch for the modem driver"},
    {"From", "Joe Bloggs <joe@news.cs.example.edu>"},
    {"Newsgroups", "comp.os.linux.misc,comp.os.linux.hardware"},
    {"Message-ID", "<1998Jan12.102030.4711@news.cs.example.edu>"},
    {"References", "<a1@x.org> <b2@y.org> <c3@z.org> <d4@w.org>"},
    {"Distribution", "world"},
};

// Stands in for the article header lookup. An unknown name returns false and leaves v untouched.
static bool fetch(const char* name, std::string& v) {
    auto it = headers.find(name);
    if (it == headers.end()) return false;
    v = it->second;
    return true;
}

// The %(text=pattern?then:else) forms choose by a match: an empty subject yields "no subject", any
// other gets "Re: " in front.
static const char* TEMPLATE = "Newsgroups: %(%F=^$?%C:%F)\n"
                              "Subject: %(%S=^$?no subject:Re: %S)\n"
                              "References: %R\n"
                              "Distribution: %D\n"
                              "Organization: %o\n"
                              "From: %N <%L@%H>\n"
                              "\n"
                              "In article %i, %)f wrote:\n";

static void BM_InterpHeader(benchmark::State& state) {
    // Set before intrp_init, so the values are in place whether they are read at start-up or
    // during expansion.
    setenv("NEWSORG", "Example University", 1);
    setenv("NAME", "Vonk Reader", 1);
    char scratch[1024];
    intrp_init(scratch);
    reader_state().ngname = "comp.os.linux.misc";
    reader_state().ngdir = "comp/os/linux/misc";
    reader_state().in_ng = true;
    // Must be installed before the loop, so that headers come from the map above.
    upper.fetch_header = fetch;
    char out[2048];
    for (auto _ : state) {
        interp(out, sizeof out, TEMPLATE);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
}
// A fixed iteration count replaces the library's own search for a suitable one.
BENCHMARK(BM_InterpHeader)->Iterations(1000000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
