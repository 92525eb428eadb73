// Costs of the component runtime: round trips to an external server program
// (z2brasko's own logger in a child), a 1 MB string echoed through it, and
// a script of 10^4 SCR reads from an agent inside the process and from an
// agent program.  Run as "bench_agent" this program is that agent program.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "SCRAgent.h"
#include "Z2Component.h"
#include "Z2Logger.h"
#include "Z2ProgramComponent.h"
#include "Z2StdioComponent.h"
#include "Z2WFMComponent.h"
#include "ZSLParser.h"

namespace {
std::string selfPath;

// The agent inside the process: every Read answers one string.
class ConstantAgent : public Z2Component {
  public:
    bool isServer() override { return true; }
    std::string name() override { return "bench_inproc"; }
    ZSLValue evaluate(const ZSLValue&) override { return ZSLString("value"); }
};

class BenchCreator : public Z2ComponentCreator {
  public:
    BenchCreator() : Z2ComponentCreator(0) {}
    Z2Component* create(const char* name) override {
        std::string n = name;
        if (n == "bench_inproc") return new ConstantAgent();
        if (n == "bench_external") return new Z2ProgramComponent(selfPath, "bench_agent", true, 0);
        return nullptr;
    }
    bool isServerCreator() override { return true; }
};
BenchCreator benchCreator;

// The agent program's side: greet, then answer every request.
int runAgent() {
    z2WriteMessage(1, ZSLTerm("bench_agent", false));
    ZSLParser in(0, nullptr);
    in.setBuffered();
    for (;;) {
        ZSLValue v = in.parse();
        if (v.isNull()) return 0;
        if (v->isTerm() && static_cast<ZSLTermRep*>(v.rep())->name() == "result") return 0;
        z2WriteMessage(1, ZSLString("value"));
    }
}

ZSLValue runScript(const char* text) {
    ZSLParser parser(text);
    Z2WFMComponent wfm;
    ZSLTerm call("wfm", false);
    call->add(parser.parse());
    call->add(ZSLTerm("bench", false));
    wfm.setArguments(call);
    return wfm.doActualWork(nullptr);
}

void scrReads(benchmark::State& state, const char* agent) {
    std::string script =
        std::string("{ SCR(`MountAgent(`") + agent +
        "(), .b)); integer i = 0; while (i < 10000) { SCR(`Read(.b.x)); i = i + 1; } "
        "return SCR(`Read(.b.y)); }";
    for (auto _ : state)
        benchmark::DoNotOptimize(runScript(script.c_str()));
    state.counters["requests/s"] =
        benchmark::Counter(10000.0 * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_SCRReadInProcess(benchmark::State& state) {
    scrReads(state, "bench_inproc");
}
void BM_SCRReadExternal(benchmark::State& state) {
    scrReads(state, "bench_external");
}

// The child's own log goes to the scratch file too, never to the default
// log of the user (for root, /var/log/z2log).
char childOptionName[] = "logger";
char childOptionF[] = "-f";
char childOptionFile[4096]; // the scratch log, set in main
char* childOptions[] = {childOptionName, childOptionF, childOptionFile, nullptr};

// The logger of a z2brasko child evaluates each request and sends it back.
void BM_RoundTrip(benchmark::State& state) {
    Z2ProgramComponent server(Z2BRASKO_BINARY, "logger", true, 0);
    server.setServerOptions(3, childOptions);
    ZSLValue request = ZSLInteger(7);
    server.evaluate(request);
    for (auto _ : state)
        benchmark::DoNotOptimize(server.evaluate(request));
    state.counters["round trips/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Echo1MB(benchmark::State& state) {
    Z2ProgramComponent server(Z2BRASKO_BINARY, "logger", true, 0);
    server.setServerOptions(3, childOptions);
    ZSLValue request = ZSLString(std::string(1 << 20, 'x'));
    server.evaluate(ZSLInteger(1));
    for (auto _ : state)
        benchmark::DoNotOptimize(server.evaluate(request));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (1 << 20));
}

BENCHMARK(BM_RoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Echo1MB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SCRReadInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SCRReadExternal)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char** argv) {
    const char* slash = strrchr(argv[0], '/');
    if (strcmp(slash ? slash + 1 : argv[0], "bench_agent") == 0) return runAgent();
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return 1;
    selfPath.assign(path, static_cast<size_t>(n));
    // Log entries of the runs go to a scratch file, not the user's log.
    const char* tmp = getenv("TMPDIR");
    std::string scratch = std::string(tmp && *tmp ? tmp : "/tmp") + "/z2runtime-bench.XXXXXX";
    if (!mkdtemp(scratch.data())) return 1;
    snprintf(childOptionFile, sizeof childOptionFile, "%s/log", scratch.c_str());
    static Z2LoggerComponent logger;
    char* options[] = {const_cast<char*>("logger"), const_cast<char*>("-f"), childOptionFile,
                       nullptr};
    logger.setServerOptions(3, options);
    setCurrentLogger(&logger);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    setCurrentLogger(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
    return 0;
}
