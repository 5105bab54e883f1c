// Find First/Next over one directory of N files (1k, 10k, 20k): the walk is
// linear in N. Most names are long host names that need aliases, so the
// listing's alias numbering is part of the cost. Three walks: on a fresh
// machine (the directory is read and named once), with the listing already
// taken, and the program's own pattern of opening and closing every match.
// Then one name, as a run for one file searches for it and opens it: an 8.3
// name is looked up by itself, whatever the folder holds; a long name still
// needs the folder's listing for its alias.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "pc/host.h"
#include "pc/machine.h"
#include "support/test_host.h"
#include "viewer/seam/dos.h"

namespace {

using harness::QuietHost;

// One folder per size, made once and removed at exit.
const std::string& folder_with(int files) {
  static std::map<int, std::string> folders;
  static struct Cleanup {
    ~Cleanup() {
      for (auto& [n, path] : folders) std::filesystem::remove_all(path);
    }
  } cleanup;
  auto& path = folders[files];
  if (path.empty()) {
    char name[] = "/tmp/vistaro-find-bench-XXXXXX";
    path = mkdtemp(name);
    for (int i = 0; i < files; ++i) {
      // Appended rather than built with operator+, which g++ 12 at -O3 warns about falsely (-Wrestrict).
      std::string file = i % 4 == 0 ? "P" : "holiday picture ";
      file += std::to_string(i);
      file += i % 4 == 0 ? ".GIF" : ".gif";
      std::ofstream(path + "/" + file) << "GIF89a";
    }
  }
  return path;
}

pc::MachineConfig config_for(const std::string& folder) {
  pc::MachineConfig config;
  config.drives['C'] = folder;
  config.start_directory = folder;
  config.virtual_clock = true;
  return config;
}

int walk(bool open_each) {
  dos::ffblk record{};
  int found = 0;
  for (bool more = dos::find_first("*.GIF", &record, 0); more; more = dos::find_next(&record)) {
    ++found;
    if (open_each) dos::close_file(dos::open_file(record.ff_name, 0));
  }
  return found;
}

void BM_FindWalkOnAFreshMachine(benchmark::State& state) {
  const std::string& folder = folder_with(static_cast<int>(state.range(0)));
  QuietHost host;
  for (auto _ : state) {
    state.PauseTiming();
    auto machine = std::make_unique<pc::Machine>(config_for(folder), host);
    state.ResumeTiming();
    benchmark::DoNotOptimize(walk(false));
    state.PauseTiming();
    machine.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}

void BM_FindWalk(benchmark::State& state) {
  const std::string& folder = folder_with(static_cast<int>(state.range(0)));
  QuietHost host;
  pc::Machine machine(config_for(folder), host);
  for (auto _ : state) benchmark::DoNotOptimize(walk(false));
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}

void BM_FindWalkOpeningEveryMatch(benchmark::State& state) {
  const std::string& folder = folder_with(static_cast<int>(state.range(0)));
  QuietHost host;
  pc::Machine machine(config_for(folder), host);
  for (auto _ : state) benchmark::DoNotOptimize(walk(true));
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}

// Find First for one name, then the open of the name found, on a fresh machine.
void find_one_name(benchmark::State& state, const char* name) {
  const std::string& folder = folder_with(static_cast<int>(state.range(0)));
  QuietHost host;
  for (auto _ : state) {
    state.PauseTiming();
    auto machine = std::make_unique<pc::Machine>(config_for(folder), host);
    state.ResumeTiming();
    dos::ffblk record{};
    if (!dos::find_first(name, &record, 0)) state.SkipWithError("not found");
    dos::close_file(dos::open_file(record.ff_name, 0));
    state.PauseTiming();
    machine.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
}

void BM_FindOneShortName(benchmark::State& state) { find_one_name(state, "p100.gif"); }
void BM_FindOneLongName(benchmark::State& state) { find_one_name(state, "holiday picture 101.gif"); }

BENCHMARK(BM_FindOneShortName)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindOneLongName)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_FindWalkOnAFreshMachine)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_FindWalk)->Arg(1000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_FindWalkOpeningEveryMatch)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
