// Builds and lays out a dialog with two labels and an 18-button grid (the
// shape of the nick action dialog) and deletes it again, offscreen.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "xApplication.h"
#include "xDialog.h"
#include "xLabel.h"
#include "xPshBtnTable.h"
#include "xResources.h"

// Times the whole life of a dialog: an iteration constructs it, fills it, lays it out through
// initFrame and destroys it as the loop body ends, so teardown is part of the figure. Only the
// resource path is made once, outside the loop. The main function builds the resources and the
// application first and keeps both alive until the benchmarks have run.
static void BM_DialogWithGrid(benchmark::State& state) {
    static const char* actions[] = {"Dcc Chat",  "WhoIs",   "Ping",     "Give Ops",  "Take Ops",
                                    "Priv Chat", "WhoWas",  "Kick",     "User Info", "Time",
                                    "Finger",    "Version", "Who",      "Ban",       "Close",
                                    "Ignore",    "Notify",  "File Send"};
    xWidgetResInfo path(&xWidgetResInfo::root(), "nickactiondialog", "NickActionDialog");
    for (auto _ : state) {
        xDialog dialog(&path);
        auto* nick = new xLabel(dialog.resInfo(), "Nick: somebody", dialog.mainFrame());
        auto* chan = new xLabel(dialog.resInfo(), "Channel: #zarn", dialog.mainFrame());
        nick->adjustSize();
        chan->adjustSize();
        auto* table = new xPshBtnTable(dialog.resInfo(), dialog.mainFrame());
        // The bound must match the actions array, which has 18 names.
        for (int i = 0; i < 18; ++i)
            table->addButton(actions[i], i);
        table->arrangeButtons(0);
        dialog.addWidget(nick);
        dialog.addWidget(chan);
        dialog.addWidget(table);
        dialog.initFrame(nullptr);
        benchmark::DoNotOptimize(dialog.width());
    }
}
BENCHMARK(BM_DialogWithGrid)->Iterations(1000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    // A platform already chosen in the environment is kept.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const char* none[] = {nullptr};
    // With a count of one, the toolkit is told of the program name alone; the benchmark flags stay
    // for benchmark::Initialize.
    int one = 1;
    xResources resources(none, nullptr, 0, &one, argv, nullptr);
    xApplication app(one, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
