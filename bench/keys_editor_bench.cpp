// The cost of one step of a drag in the keys editor, the file read, checked and written whole,
// beside formatting and parsing the keys alone.
#include <benchmark/benchmark.h>
#include <unistd.h>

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
