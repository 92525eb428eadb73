// Each colour conversion of a 640x480 frame in bytes per second, beside a
// plain memcpy of the same size as the floor to compare with. Each
// conversion also times a memcpy of its own size right after itself and
// reports the share of that bandwidth it reaches ("of_memcpy"), so the
// ratio holds however the machine's speed drifts between benchmarks.
#include "colour.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int W = 640, H = 480;

std::size_t frame_bytes(const colour::format& f) {
    return static_cast<std::size_t>(W) * H * colour::bits[f.base] / 8;
}

colour::format parse(const char* name) {
    colour::format f;
    char base[16];
    colour::parse(name, f, base, sizeof base);
    return f;
}

void BM_memcpy(benchmark::State& state) {
    std::size_t n = static_cast<std::size_t>(state.range(0));
    std::vector<uint8_t> src(n, 7), dst(n);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), n);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
}

void convert_bench(benchmark::State& state, const char* in_name, const char* out_name) {
    colour::format in = parse(in_name), out = parse(out_name);
    std::size_t in_bytes = frame_bytes(in), out_bytes = frame_bytes(out);
    std::vector<uint8_t> src((H + 1) * W * 3), dst((H + 1) * W * 3);
    for (std::size_t i = 0; i < src.size(); ++i)
        src[i] = static_cast<uint8_t>(i * 131 + (i >> 9));
    colour::init_tables();
    using clock = std::chrono::steady_clock;
    auto start = clock::now();
    for (auto _ : state) {
        colour::convert(in, out, W, H, src.data(), dst.data());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    double convert_s = std::chrono::duration<double>(clock::now() - start).count();
    // Counted as the larger of the two frames, the bytes a copy would move.
    std::size_t moved = in_bytes > out_bytes ? in_bytes : out_bytes;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(moved));

    int64_t copies = state.iterations();
    start = clock::now();
    for (int64_t i = 0; i < copies; ++i) {
        std::memcpy(dst.data(), src.data(), moved);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    double copy_s = std::chrono::duration<double>(clock::now() - start).count();
    if (convert_s > 0) state.counters["of_memcpy"] = copy_s / convert_s;
}

void register_all() {
    const char* names[] = {"RGB24",    "RGB24S", "PAL8",    "RGB16", "YUV422S",
                           "YUV422SP", "YUV420", "YUV420P", "GREY8"};
    for (const char* a : names)
        for (const char* b : names) {
            if (colour::same_layout(parse(a), parse(b))) continue;
            std::string label = std::string("convert/") + a + "->" + b;
            benchmark::RegisterBenchmark(label.c_str(), convert_bench, a, b);
        }
}

} // namespace

BENCHMARK(BM_memcpy)->Arg(W* H)->Arg(W* H * 2)->Arg(W* H * 3);

int main(int argc, char** argv) {
    // KAVREL_VECTOR_LEVEL=0..3 measures a lower instruction-set level (0 the
    // tables alone) on a processor that has a higher one.
    if (const char* level = std::getenv("KAVREL_VECTOR_LEVEL"))
        colour::use_vector_level(std::atoi(level));
    register_all();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
