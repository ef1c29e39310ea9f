// Google Benchmark program for the inner loops of both tools: the line
// readers over a generated configuration, and the keyword matcher and the
// tokenizer over its lines.
//
//   parse_bench [--benchmark_filter=...]
//
// The configuration (seed 1, 20,000 areas, about 3.4 MB) is written to
// parse_bench.prefs in the working folder, removed again at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "prefs_generator.h"
#include "streams.h"
#include "tokens.h"

namespace {

constexpr std::int32_t LINE_SIZE = 4000;
const char* const PREFS_PATH = "parse_bench.prefs";

std::int64_t prefs_bytes = 0;
std::vector<std::string> prefs_lines;
LineReader reader;

bool prepare()
{
    FileHandle out = file_open(PREFS_PATH, OPEN_WRITE);
    if (out == NULL)
        return false;
    generate_prefs(out, 1, 20000);
    if (!file_close_checked(out))
        return false;
    FileHandle in = file_open(PREFS_PATH, OPEN_READ);
    if (in == NULL)
        return false;
    line_reader_start(&reader, in);
    char line[LINE_SIZE];
    std::int32_t length;
    while ((length = file_read_line(&reader, line, LINE_SIZE)) != 0) {
        prefs_bytes += length;
        prefs_lines.emplace_back(line, static_cast<std::size_t>(length));
    }
    file_close(in);
    return true;
}

void BM_FileReadLine(benchmark::State& state)
{
    static char line[LINE_SIZE];
    for (auto _ : state) {
        FileHandle in = file_open(PREFS_PATH, OPEN_READ);
        if (in == NULL) {
            state.SkipWithError("cannot open the configuration");
            break;
        }
        line_reader_start(&reader, in);
        std::int64_t lines = 0;
        while (file_read_line(&reader, line, LINE_SIZE) != 0)
            ++lines;
        file_close(in);
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(state.iterations() * prefs_bytes);
}
BENCHMARK(BM_FileReadLine)->Unit(benchmark::kMillisecond);

// Tolvane's first pass: every line but SYSOP lines is passed over in the
// block, never copied.
void BM_FileReadWantedLine(benchmark::State& state)
{
    static constexpr const char* words[] = { "SYSOP", NULL };
    static constexpr Keywords keywords = make_keywords(words);
    static char line[LINE_SIZE];
    for (auto _ : state) {
        FileHandle in = file_open(PREFS_PATH, OPEN_READ);
        if (in == NULL) {
            state.SkipWithError("cannot open the configuration");
            break;
        }
        line_reader_start(&reader, in);
        std::int64_t lines = 0;
        while (file_read_wanted_line(&reader, line, LINE_SIZE, keywords.opens, NULL) != 0)
            ++lines;
        file_close(in);
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(state.iterations() * prefs_bytes);
}
BENCHMARK(BM_FileReadWantedLine)->Unit(benchmark::kMillisecond);

// The keyword of every line, as Tolvane's second pass matches it.
void BM_MatchKeywordAllLines(benchmark::State& state)
{
    static constexpr const char* words[] = { "AREA", "EXPORT", "GROUP", NULL };
    static constexpr Keywords keywords = make_keywords(words);
    for (auto _ : state) {
        std::int64_t matched = 0;
        for (const std::string& line : prefs_lines) {
            std::int32_t pos = 0;
            matched += match_keyword(line.c_str(), &keywords, 30, &pos) >= 0;
        }
        benchmark::DoNotOptimize(matched);
    }
    state.SetBytesProcessed(state.iterations() * prefs_bytes);
}
BENCHMARK(BM_MatchKeywordAllLines)->Unit(benchmark::kMillisecond);

// Every token of every line: the keyword with limit 30, the rest with 100,
// as the tools take them (more than either tool does, which skip the lines
// whose keyword they do not act on).
void BM_NextTokenAllLines(benchmark::State& state)
{
    char keyword[32];
    char token[100];
    for (auto _ : state) {
        std::int64_t tokens = 0;
        for (const std::string& line : prefs_lines) {
            std::int32_t pos = 0;
            next_token(keyword, line.c_str(), 30, &pos);
            while (next_token(token, line.c_str(), sizeof token, &pos) != 0)
                ++tokens;
        }
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(state.iterations() * prefs_bytes);
}
BENCHMARK(BM_NextTokenAllLines)->Unit(benchmark::kMillisecond);

// Lines of the shapes that cost the most, one at a time.
const char* const SHAPES[] = {
    "EXPORT 2:5020/1 !2:5020/52 %2:5020/77 2:5030/1042.1 2:5020/9 2:463/68 1:234/5 2:5020/4321\n",
    "AREA FIDO.SYSOP 2:5020/1042 JAM C:\\\\FIDO\\\\ECHO\\\\SYSOP\n",
    "DESCRIPTION \"Sysops of the region and their points\"\n",
    "\tGROUP\tB\r\n",
};

void BM_NextTokenShape(benchmark::State& state)
{
    const char* line = SHAPES[state.range(0)];
    char token[100];
    for (auto _ : state) {
        std::int32_t pos = 0;
        next_token(token, line, 30, &pos);
        while (next_token(token, line, sizeof token, &pos) != 0)
            benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::strlen(line)));
}
BENCHMARK(BM_NextTokenShape)->DenseRange(0, 3);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!prepare()) {
        std::fprintf(stderr, "parse_bench: cannot write %s\n", PREFS_PATH);
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::remove(PREFS_PATH);
    return 0;
}
