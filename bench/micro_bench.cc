// The converters and the detector on memory streams, and the library's
// one-shot call on memory: no system calls, so the figures are the
// per-byte cost of the loops themselves.
//
//   zanver_micro_bench [benchmark flags] INPUT_DIR
//
// INPUT_DIR holds big5_1m.txt and sjis_1m.txt, and for the real text
// (LF line ends, short lines) tutor_big5_1m.txt and tutor_sjis_1m.txt
// (python3 bench/make_inputs.py).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/detect_input.h"
#include "cli/run.h"
#include "convert/cpu_features.h"
#include "io/avx512_switch.h"
#include "io/text_stream.h"
#include "zanver.h"

namespace {

std::string g_input_dir = ".";

// The file's bytes; an optional file that is missing gives none.
std::vector<unsigned char> load(const char* name, bool optional = false) {
  const std::string path = g_input_dir + "/" + name;
  std::vector<unsigned char> data;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    if (optional) return data;
    std::fprintf(stderr, "micro_bench: can't open %s\n", path.c_str());
    std::exit(2);
  }
  unsigned char block[65536];
  std::size_t n;
  while ((n = std::fread(block, 1, sizeof block, f)) > 0) {
    data.insert(data.end(), block, block + n);
  }
  std::fclose(f);
  return data;
}

const std::vector<unsigned char>& big5_text() {
  static const std::vector<unsigned char> data = load("big5_1m.txt");
  return data;
}

const std::vector<unsigned char>& sjis_text() {
  static const std::vector<unsigned char> data = load("sjis_1m.txt");
  return data;
}

const std::vector<unsigned char>& big5_tutor() {
  static const std::vector<unsigned char> data =
      load("tutor_big5_1m.txt", true);
  return data;
}

const std::vector<unsigned char>& sjis_tutor() {
  static const std::vector<unsigned char> data =
      load("tutor_sjis_1m.txt", true);
  return data;
}

// Runs one converter over the input per iteration, into a sink whose
// storage is kept between iterations.
void run_converter(benchmark::State& state,
                   const std::vector<unsigned char>& text, int direction) {
  RunOptions options;
  options.user_chars = static_cast<std::int16_t>(state.range(0));
  options.space_subst = static_cast<std::int16_t>(state.range(0));
  if (text.empty()) {
    state.SkipWithError("no such input (is vim-runtime installed?)");
    return;
  }
  allow_wide_blocks(state.range(1) != 0);
  if (state.range(1) != 0 && !zanver::cpu_has_wide_blocks()) {
    state.SkipWithError("no AVX-512 code on this processor");
    allow_wide_blocks(true);
    return;
  }
  std::string sink;
  sink.reserve(text.size() * 2);
  for (auto _ : state) {
    sink.clear();
    TextStream* in = open_memory_input(text.data(), text.size());
    TextStream* out = open_memory_output(&sink);
    convert_text(direction, options, in, out);
    close_memory_stream(out);
    close_memory_stream(in);
    benchmark::DoNotOptimize(sink.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
  allow_wide_blocks(true);
}

void BM_big5_to_sjis(benchmark::State& state) {
  run_converter(state, big5_text(), ZANVER_BIG5_TO_SJIS);
}

void BM_sjis_to_big5(benchmark::State& state) {
  run_converter(state, sjis_text(), ZANVER_SJIS_TO_BIG5);
}

// zanver_convert_buffer over the input with the MS-DOS rules, into a
// buffer kept between iterations; the AVX-512 code wherever the processor
// has it.
void run_convert_buffer(benchmark::State& state,
                        const std::vector<unsigned char>& text, int direction) {
  const unsigned flags =
      ZANVER_DOS_TEXT |
      (state.range(0) != 0 ? ZANVER_USER_CHARS | ZANVER_FULLWIDTH_SPACE : 0u);
  std::vector<unsigned char> out(ZANVER_MAX_OUTPUT(text.size()));
  for (auto _ : state) {
    benchmark::DoNotOptimize(zanver_convert_buffer(
        direction, flags, text.data(), text.size(), out.data(), out.size()));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}

void BM_convert_buffer_big5_to_sjis(benchmark::State& state) {
  run_convert_buffer(state, big5_text(), ZANVER_BIG5_TO_SJIS);
}

void BM_convert_buffer_sjis_to_big5(benchmark::State& state) {
  run_convert_buffer(state, sjis_text(), ZANVER_SJIS_TO_BIG5);
}

// A converter of zanver_open, which counts as it converts, over the input
// with the MS-DOS rules into a buffer kept between iterations; the counts
// read at the end. The AVX-512 code wherever the processor has it.
void run_counting(benchmark::State& state,
                  const std::vector<unsigned char>& text, int direction) {
  if (text.empty()) {
    state.SkipWithError("no such input (is vim-runtime installed?)");
    return;
  }
  zanver_converter* c = zanver_open(direction, ZANVER_DOS_TEXT);
  std::vector<unsigned char> out(zanver_max_output(c, text.size()));
  for (auto _ : state) {
    zanver_reset(c);
    const unsigned char* in = text.data();
    std::size_t in_left = text.size();
    unsigned char* o = out.data();
    std::size_t room = out.size();
    zanver_convert(c, &in, &in_left, &o, &room);
    zanver_flush(c, &o, &room);
    zanver_counts counts;
    zanver_get_counts(c, &counts);
    benchmark::DoNotOptimize(counts.converted);
    benchmark::DoNotOptimize(out.data());
  }
  zanver_close(c);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}

void BM_counting_big5_to_sjis(benchmark::State& state) {
  run_counting(state, state.range(0) != 0 ? big5_tutor() : big5_text(),
               ZANVER_BIG5_TO_SJIS);
}

void BM_counting_sjis_to_big5(benchmark::State& state) {
  run_counting(state, state.range(0) != 0 ? sjis_tutor() : sjis_text(),
               ZANVER_SJIS_TO_BIG5);
}

void BM_big5_tutor_to_sjis(benchmark::State& state) {
  run_converter(state, big5_tutor(), ZANVER_BIG5_TO_SJIS);
}

void BM_sjis_tutor_to_big5(benchmark::State& state) {
  run_converter(state, sjis_tutor(), ZANVER_SJIS_TO_BIG5);
}

// The detector over input that decides nothing until its end: the whole
// scan. (On real BIG5 or SJIS text it stops at the first few bytes.)
void BM_detect_code(benchmark::State& state) {
  std::vector<unsigned char> text(1 << 20);
  for (std::size_t i = 0; i < text.size(); ++i) {
    text[i] = i % 64 == 63 ? 0x0A : static_cast<unsigned char>('a' + i % 26);
  }
  for (auto _ : state) {
    TextStream* in = open_memory_input(text.data(), text.size());
    benchmark::DoNotOptimize(detect_code(in));
    close_memory_stream(in);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}

}  // namespace

// Arguments: us, -u and -s both off (0) or both on (1); wide, the block
// loop and the reading rules without (0) or with (1) AVX-512.
BENCHMARK(BM_big5_to_sjis)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"us", "wide"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_sjis_to_big5)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"us", "wide"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_convert_buffer_big5_to_sjis)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("us")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_convert_buffer_sjis_to_big5)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("us")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_big5_tutor_to_sjis)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"us", "wide"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_sjis_tutor_to_big5)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"us", "wide"})
    ->Unit(benchmark::kMillisecond);
// Argument: tutor, the seeded text (0) or the tutor file (1).
BENCHMARK(BM_counting_big5_to_sjis)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("tutor")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_counting_sjis_to_big5)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("tutor")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_detect_code)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (argc > 1) g_input_dir = argv[1];
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
