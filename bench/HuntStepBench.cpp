#include "level/Level.h"
#include "level/PathManager.h"
#include "support/Hunter.h"

#include <benchmark/benchmark.h>

#include <memory>

// One game step of the hunt on the 160 x 60 hunting floor: fifty monsters each make their target and path
// requests, then the level serves its path queue (within its expansion budget) and its target queue (at most one
// search). The party is warmed up first so that the steady state is measured: every monster has a target and
// path requests keep arriving as the cool-downs end. Reported per step: the time, and the path expansions spent.
namespace {

void BM_HuntStep(benchmark::State& state)
{
    hunting::HuntParty party(state.range(0) != 0);
    for (int i = 0; i < 200; ++i)
        party.step(100000.f);
    std::int64_t expansions = 0;
    for (auto _ : state) {
        party.step(100000.f);
        expansions += party.level().getPathManager().getExpansions();
    }
    state.counters["expansions_per_step"]
        = state.iterations() > 0 ? static_cast<double>(expansions) / static_cast<double>(state.iterations()) : 0.0;
}
BENCHMARK(BM_HuntStep)->ArgName("walks")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
