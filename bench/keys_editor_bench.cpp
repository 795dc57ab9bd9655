// The cost of one step of a drag in the keys editor, the file read, checked and written whole,
// beside formatting and parsing the keys alone.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "keys_file/keys_editor.hpp"
#include "keys_file/keys_file.hpp"
#include "keys_file/keys_format.hpp"

namespace {

using namespace brelvik;

// Run from the repository root, as the other benchmarks are.
std::string shipped_text() {
    std::ifstream file("src/tavolune/shaders/tav-fractals.keys", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void format_alone(benchmark::State& state) {
    const tavolune::FractalsKeys& keys = tavolune::FractalsKeys::built_in();
    for (auto _ : state) benchmark::DoNotOptimize(keys_file::format_keys(keys));
}
BENCHMARK(format_alone);

void parse_alone(benchmark::State& state) {
    const std::string text = shipped_text();
    for (auto _ : state) benchmark::DoNotOptimize(keys_file::parse_keys(text));
}
BENCHMARK(parse_alone);

// Keys by the thousand in one track, as a maker's double clicks add them, with the last key
// refused or not: the parse must grow with the keys, not with their square, and a refusal's line
// costs one look, not one per key.
tavolune::FractalsKeys many_keys(std::size_t count) {
    tavolune::FractalsKeys keys = tavolune::FractalsKeys::built_in();
    keys.tracks[0].keys.clear();
    for (std::size_t i = 0; i < count; ++i)
        keys.tracks[0].keys.push_back({static_cast<float>(i), 0.001f * static_cast<float>(i),
                                       tavolune::Curve::linear});
    return keys;
}

void parse_many(benchmark::State& state) {
    const std::string text = keys_file::format_keys(many_keys(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(keys_file::parse_keys(text));
    state.SetComplexityN(state.range(0));
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(parse_many)->RangeMultiplier(10)->Range(1000, 100000)->Complexity()->Unit(benchmark::kMillisecond);

void parse_many_refusing_the_last(benchmark::State& state) {
    std::string text = keys_file::format_keys(many_keys(static_cast<std::size_t>(state.range(0))));
    const std::size_t last = text.rfind("\"curve\": \"linear\"");
    text.replace(last, 17, "\"curve\": \"bounce\"");
    for (auto _ : state) benchmark::DoNotOptimize(keys_file::parse_keys(text));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(parse_many_refusing_the_last)->RangeMultiplier(10)->Range(1000, 100000)->Complexity()
    ->Unit(benchmark::kMillisecond);

// Every value a number too large for a double: each is stood in for in the one pass, not by a parse
// of the whole text again.
void parse_many_too_large(benchmark::State& state) {
    std::string text = keys_file::format_keys(many_keys(static_cast<std::size_t>(state.range(0))));
    for (std::size_t at = text.find("\"value\": "); at != std::string::npos;
         at = text.find("\"value\": ", at + 1)) {
        const std::size_t end = text.find(',', at);
        text.replace(at + 9, end - at - 9, "1e400");
    }
    for (auto _ : state) benchmark::DoNotOptimize(keys_file::parse_keys(text));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(parse_many_too_large)->RangeMultiplier(10)->Range(1000, 100000)->Complexity()
    ->Unit(benchmark::kMillisecond);

// The build's own step on a file of about 1 MB (16 500 keys), as the build runs it: a process.
void build_table_of_a_megabyte(benchmark::State& state) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("brelvik-keys-table-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string text = keys_file::format_keys(many_keys(16500));
    std::ofstream(folder / "tav-fractals.keys", std::ios::binary) << text;
    const std::string command = std::string(BRELVIK_KEYS_TABLE) + " " +
                                (folder / "tav-fractals.keys").string() + " " +
                                (folder / "table.hpp").string();
    for (auto _ : state) {
        std::filesystem::remove(folder / "table.hpp");
        if (std::system(command.c_str()) != 0) state.SkipWithError("the table was refused");
    }
    state.counters["bytes"] = static_cast<double>(text.size());
    std::filesystem::remove_all(folder);
}
BENCHMARK(build_table_of_a_megabyte)->Unit(benchmark::kMillisecond);

// A move of the middle key to and fro, each one a look at the file and a whole write of it.
void drag_step(benchmark::State& state) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("brelvik-keys-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "tav-fractals.keys").string();
    const std::string text = shipped_text();
    std::ofstream(path, std::ios::binary) << text;
    keys_file::KeysEditor editor(
        path, std::get<tavolune::FractalsKeys>(keys_file::parse_keys(text)), text);
    float time = 2600.0f;
    for (auto _ : state) {
        time = time == 2600.0f ? 2700.0f : 2600.0f;
        if (auto failure = editor.move_key(0, 1, time, 0.5f)) state.SkipWithError(failure->c_str());
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(drag_step);

}  // namespace

BENCHMARK_MAIN();
