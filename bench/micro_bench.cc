// The converters and the detector on memory streams, and the library's
// one-shot call on memory: no system calls, so the figures are the
// per-byte cost of the loops themselves.
//
//   zanver_micro_bench [benchmark flags] INPUT_DIR
//
// INPUT_DIR holds big5_1m.txt and sjis_1m.txt, for the real text (LF line
// ends, short lines) tutor_big5_1m.txt and tutor_sjis_1m.txt, and for the
// text of this repository (examples/sample-*.txt, repeated)
// example_big5_1m.txt and example_sjis_1m.txt (python3
// bench/make_inputs.py).
//
// BM_loop_ticks gives each kernel's cost in TSC ticks per input byte
// (the median of the iterations), on x86-64:
//
//   zanver_micro_bench --benchmark_filter=loop_ticks INPUT_DIR

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#if defined(__x86_64__)
#include <x86intrin.h>
#endif

#include "cli/detect_input.h"
#include "cli/run.h"
#include "convert/kernel_choice.h"
#include "convert/zanver_internal.h"
#include "io/input_stream.h"
#include "io/kernel_switch.h"
#include "io/output_stream.h"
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
  allow_fastest_kernel(state.range(1) != 0);
  if (state.range(1) != 0 &&
      zanver::fastest_kernel() == zanver::baseline_kernel()) {
    state.SkipWithError("no kernel beyond the baseline on this processor");
    allow_fastest_kernel(true);
    return;
  }
  std::string sink;
  sink.reserve(text.size() * 2);
  for (auto _ : state) {
    sink.clear();
    InputStream* in = input_open_memory(text.data(), text.size());
    OutputStream* out = output_open_memory(&sink);
    convert_text(direction, options, in, out);
    int error = 0;
    output_close(out, &error);
    input_close(in, &error);
    benchmark::DoNotOptimize(sink.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
  allow_fastest_kernel(true);
}

void BM_big5_to_sjis(benchmark::State& state) {
  run_converter(state, big5_text(), ZANVER_BIG5_TO_SJIS);
}

void BM_sjis_to_big5(benchmark::State& state) {
  run_converter(state, sjis_text(), ZANVER_SJIS_TO_BIG5);
}

// zanver_convert_buffer over the input with the MS-DOS rules, into a
// buffer kept between iterations; the kernel chosen for the processor.
void run_convert_buffer(benchmark::State& state,
                        const std::vector<unsigned char>& text, int direction) {
  const unsigned flags =
      ZANVER_DOS_TEXT |
      (state.range(0) != 0 ? ZANVER_USER_CHARS | ZANVER_FULLWIDTH_SPACE : 0u);
  std::vector<unsigned char> out(ZANVER_MAX_OUTPUT(text.size()));
  for (auto _ : state) {
    std::size_t size = out.size();
    benchmark::DoNotOptimize(
        zanver_convert_whole(static_cast<zanver_direction>(direction), flags,
                             text.data(), text.size(), out.data(), &size));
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

// A converter of zanver_converter_open, which counts as it converts, over the
// input with the MS-DOS rules into a buffer kept between iterations; the counts
// read at the end. The kernel chosen for the processor.
void run_counting(benchmark::State& state,
                  const std::vector<unsigned char>& text, int direction) {
  if (text.empty()) {
    state.SkipWithError("no such input (is vim-runtime installed?)");
    return;
  }
  zanver_converter* c = nullptr;
  zanver_converter_open(&c, static_cast<zanver_direction>(direction),
                        ZANVER_DOS_TEXT);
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
    zanver_converter_counts(c, &counts, sizeof counts);
    benchmark::DoNotOptimize(counts.converted);
    benchmark::DoNotOptimize(out.data());
  }
  zanver_converter_close(c);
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

// The repository's text, its first MiB repeated to mb MiB; with
// reading_rules, as it stands (CR LF line ends), else as the reading rules
// leave it.
const std::vector<unsigned char>& example_text(int direction, bool big,
                                               bool reading_rules) {
  static std::vector<unsigned char> texts[2][2][2];
  std::vector<unsigned char>& text =
      texts[direction == ZANVER_BIG5_TO_SJIS][big][reading_rules];
  if (!text.empty()) return text;
  const std::vector<unsigned char> one =
      load(direction == ZANVER_BIG5_TO_SJIS ? "example_big5_1m.txt"
                                            : "example_sjis_1m.txt",
           true);
  for (int k = 0; k < (big ? 16 : 1) && !one.empty(); ++k) {
    text.insert(text.end(), one.begin(), one.end());
  }
  if (!reading_rules) {
    std::size_t kept = text.size();
    zanver_reading_rules(text.data(), &kept, ZANVER_NO_WIDE);
    text.resize(kept);
  }
  return text;
}

// The processor's time-stamp counter, or 0 where it has none.
inline unsigned long long ticks() {
#if defined(__x86_64__)
  return __rdtsc();
#else
  return 0;
#endif
}

// One kernel (range 1: zanver::Kernel) over the repository's text
// (range 0: 0 BIG5 to SJIS, 1 back; range 2: 1 or 16 MiB) with the
// reading rules and CR LF (range 3: 1), or only CR LF on text the rules
// have been through (0), counting (range 4: 1) or not; its median TSC
// ticks per input byte as ticks/B, and the least as least.
void BM_loop_ticks(benchmark::State& state) {
  const int direction =
      state.range(0) == 0 ? ZANVER_BIG5_TO_SJIS : ZANVER_SJIS_TO_BIG5;
  const auto kernel = static_cast<zanver::Kernel>(state.range(1));
  const bool rules = state.range(3) != 0;
  const std::vector<unsigned char>& text =
      example_text(direction, state.range(2) == 16, rules);
  if (text.empty()) {
    state.SkipWithError("no example_*_1m.txt (python3 bench/make_inputs.py)");
    return;
  }
  if (!zanver::kernel_runs(kernel)) {
    state.SkipWithError("no such kernel on this processor or build");
    return;
  }
  zanver::ConvertSettings settings =
      zanver::settings_for(rules ? ZANVER_DOS_TEXT : ZANVER_CRLF_OUTPUT);
  settings.kernel = kernel;
  zanver_converter c;
  zanver::init_converter(&c, direction, settings, rules);
  c.counting = state.range(4) != 0;
  std::vector<unsigned char> out(2 * text.size() + 2);
  std::vector<double> per_byte;
  for (auto _ : state) {
    zanver_reset(&c);
    const unsigned long long start = ticks();
    const unsigned char* in = text.data();
    std::size_t in_left = text.size();
    unsigned char* o = out.data();
    std::size_t room = out.size();
    zanver_convert(&c, &in, &in_left, &o, &room);
    zanver_flush(&c, &o, &room);
    benchmark::DoNotOptimize(out.data());
    per_byte.push_back(static_cast<double>(ticks() - start) /
                       static_cast<double>(text.size()));
  }
  std::sort(per_byte.begin(), per_byte.end());
  state.counters["ticks/B"] = per_byte[per_byte.size() / 2];
  // The least, which a busy machine disturbs least.
  state.counters["least"] = per_byte.front();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}

// The detector over input that decides nothing until its end: the whole
// scan. (On real BIG5 or SJIS text it stops at the first few bytes.)
void BM_detect_code(benchmark::State& state) {
  std::vector<unsigned char> text(1 << 20);
  for (std::size_t i = 0; i < text.size(); ++i) {
    text[i] = i % 64 == 63 ? 0x0A : static_cast<unsigned char>('a' + i % 26);
  }
  for (auto _ : state) {
    InputStream* in = input_open_memory(text.data(), text.size());
    benchmark::DoNotOptimize(detect_code(in));
    int error = 0;
    input_close(in, &error);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}

}  // namespace

// Arguments: us, -u and -s both off (0) or both on (1); wide, the block
// loop and the reading rules with the build's baseline kernel (0) or the
// one chosen for the processor (1: AVX2).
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
// Arguments: direction (0 BIG5 to SJIS, 1 back), kernel (0 portable, 1
// SSE2, 2 AVX2, 3 NEON), MiB (1, 16), rules (0 CR LF only, 1 the reading
// rules too), counts (0, 1).
BENCHMARK(BM_loop_ticks)
    ->ArgsProduct({{0, 1}, {0, 1, 2, 3}, {1, 16}, {0, 1}, {0, 1}})
    ->ArgNames({"back", "kernel", "MiB", "rules", "counts"})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (argc > 1) g_input_dir = argv[1];
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
