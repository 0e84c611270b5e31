// How the page work compares with simply reading the page back: each pair reports a baseline
// and the real operation in the same run, so the ratio holds on a busy machine too.
//   build/bin/quelmo_bench
#include <fstream>
#include <iterator>
#include <string>

#include <benchmark/benchmark.h>

#include "common/page_lines.h"
#include "harvest/shop_page.h"
#include "harvest/text_cleanup.h"

namespace quelmo {
namespace {

std::string LoadFixture(const char* name) {
  std::ifstream in(std::string(QUELMO_TEST_DATA) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Baseline: splitting the fetched page into lines, which every page costs anyway.
void BM_SplitDetailPage(benchmark::State& state) {
  const std::string page = LoadFixture("detail_full_page.html");
  for (auto _ : state) benchmark::DoNotOptimize(SplitPageLines(page));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(page.size()));
}
BENCHMARK(BM_SplitDetailPage);

void BM_ScanDetailPage(benchmark::State& state) {
  const auto lines = SplitPageLines(LoadFixture("detail_full_page.html"));
  const StopCheck never = [] { return false; };
  for (auto _ : state) benchmark::DoNotOptimize(ScanShopDetail(lines, never, CsvEncoding::kCp932));
}
BENCHMARK(BM_ScanDetailPage);

// Baseline: a plain byte-wise search, against the character-aware case-insensitive one the
// values go through.
const std::string kValue(2000, 'x');

void BM_ByteWiseFind(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(kValue.find("&amp;"));
}
BENCHMARK(BM_ByteWiseFind);

void BM_CharacterAwareFind(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(FindText(kValue, "&amp;", 0, CsvEncoding::kCp932));
}
BENCHMARK(BM_CharacterAwareFind);

void BM_DecodeEntities(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(DecodeEntities(kValue, CsvEncoding::kCp932));
}
BENCHMARK(BM_DecodeEntities);

}  // namespace
}  // namespace quelmo

BENCHMARK_MAIN();
