// CPU cost per frame of the program's own code, against replaying the same GL calls.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gl/gl_functions.hpp"
#include "gl_toolkit/shader_program.hpp"
#include "player/timeline_player.hpp"
#include "tavolune/balls_scene.hpp"
#include "tavolune/fractals_scene.hpp"
#include "timeline.hpp"

// The entry-point table's functions do nothing, so no GL context is needed; the floor makes the
// same calls with the same arguments from a flat array.
namespace {

using namespace brelvik;

// The active uniforms the balls shader reports, so that the push walks a table of the real size.
struct FakeUniform {
    const char* name;
    GLenum type;
    GLint location;
};
constexpr FakeUniform balls_uniforms[] = {{"blendunit", GL_FLOAT, 0},
                                          {"height", GL_FLOAT, 1},
                                          {"light_direction", GL_FLOAT_VEC3, 2},
                                          {"ms", GL_FLOAT, 3},
                                          {"width", GL_FLOAT, 4}};

// A table whose functions do nothing, but for the queries that building a program needs answered.
gl::EntryPoints idle_table() {
    gl::EntryPoints table;
    table.glEnable = [](GLenum) {};
    table.glViewport = [](GLint, GLint, GLsizei, GLsizei) {};
    table.glClear = [](GLbitfield) {};
    table.glDrawArrays = [](GLenum, GLint, GLsizei) {};
    table.glCreateShader = [](GLenum) -> GLuint { return 1; };
    table.glShaderSource = [](GLuint, GLsizei, const GLchar* const*, const GLint*) {};
    table.glCompileShader = [](GLuint) {};
    table.glGetShaderiv = [](GLuint, GLenum, GLint*) {};
    table.glGetShaderInfoLog = [](GLuint, GLsizei, GLsizei*, GLchar*) {};
    table.glDeleteShader = [](GLuint) {};
    table.glCreateProgram = []() -> GLuint { return 7; };
    table.glAttachShader = [](GLuint, GLuint) {};
    table.glLinkProgram = [](GLuint) {};
    table.glGetProgramiv = [](GLuint, GLenum, GLint*) {};
    table.glGetProgramInfoLog = [](GLuint, GLsizei, GLsizei*, GLchar*) {};
    table.glDetachShader = [](GLuint, GLuint) {};
    table.glDeleteProgram = [](GLuint) {};
    table.glUseProgram = [](GLuint) {};
    table.glGetUniformLocation = [](GLuint, const GLchar* name) -> GLint {
        for (const FakeUniform& uniform : balls_uniforms) {
            if (std::strcmp(uniform.name, name) == 0) return uniform.location;
        }
        return -1;
    };
    table.glUniform1f = [](GLint, GLfloat) {};
    table.glUniform3f = [](GLint, GLfloat, GLfloat, GLfloat) {};
    table.glGetProgramInterfaceiv = [](GLuint, GLenum, GLenum, GLint* count) { *count = 5; };
    table.glGetProgramResourceiv = [](GLuint, GLenum, GLuint index, GLsizei, const GLenum*, GLsizei,
                                      GLsizei*, GLint* results) {
        results[0] = static_cast<GLint>(std::strlen(balls_uniforms[index].name) + 1);
        results[1] = static_cast<GLint>(balls_uniforms[index].type);
        results[2] = balls_uniforms[index].location;
    };
    table.glGetActiveUniformName = [](GLuint, GLuint index, GLsizei size, GLsizei*, GLchar* name) {
        std::memcpy(name, balls_uniforms[index].name, static_cast<std::size_t>(size));
    };
    table.glGenBuffers = [](GLsizei, GLuint* names) { *names = 1; };
    table.glBindBuffer = [](GLenum, GLuint) {};
    table.glBufferData = [](GLenum, GLsizeiptr, const void*, GLenum) {};
    table.glGenVertexArrays = [](GLsizei, GLuint* names) { *names = 1; };
    table.glBindVertexArray = [](GLuint) {};
    table.glEnableVertexAttribArray = [](GLuint) {};
    table.glVertexAttribPointer = [](GLuint, GLint, GLenum, GLboolean, GLsizei, const void*) {};
    return table;
}

gl_toolkit::ShaderProgram idle_program() {
    gl::api = idle_table();
    return std::move(std::get<gl_toolkit::ShaderProgram>(gl_toolkit::ShaderProgram::build({})));
}

// One frame's calls as plain data: which function, where, with what.
enum class Call { use_program, uniform_1f, uniform_3f, clear, draw_arrays };
struct RecordedCall {
    Call call;
    GLint location;
    float values[3];
};

void replay(const std::vector<RecordedCall>& frame) {
    for (const RecordedCall& recorded : frame) {
        switch (recorded.call) {
            case Call::use_program:
                gl::api.glUseProgram(static_cast<GLuint>(recorded.location));
                break;
            case Call::uniform_1f:
                gl::api.glUniform1f(recorded.location, recorded.values[0]);
                break;
            case Call::uniform_3f:
                gl::api.glUniform3f(recorded.location, recorded.values[0], recorded.values[1],
                                    recorded.values[2]);
                break;
            case Call::clear:
                gl::api.glClear(GL_COLOR_BUFFER_BIT);
                break;
            case Call::draw_arrays:
                gl::api.glDrawArrays(GL_TRIANGLES, 0, 6);
                break;
        }
    }
}

const std::vector<RecordedCall> balls_frame_calls = {
    {Call::use_program, 7, {}},       {Call::uniform_1f, 4, {1920.0f}},
    {Call::uniform_1f, 1, {1080.0f}}, {Call::clear, 0, {}},
    {Call::uniform_1f, 3, {500.0f}},  {Call::draw_arrays, 0, {}},
    {Call::uniform_1f, 0, {1.0f}},    {Call::uniform_3f, 2, {1.0f, 1.0f, 1.3f}},
};

// The fractals frame makes eleven calls; its parameter values are worked out ahead, as a floor
// must.
const std::vector<RecordedCall> fractals_frame_calls = {
    {Call::use_program, 7, {}},        {Call::uniform_1f, 4, {1920.0f}},
    {Call::uniform_1f, 1, {1080.0f}},  {Call::clear, 0, {}},
    {Call::uniform_1f, 3, {1500.0f}},  {Call::draw_arrays, 0, {}},
    {Call::uniform_1f, -1, {0.0f}},    {Call::uniform_1f, -1, {0.0f}},
    {Call::uniform_1f, -1, {0.3494f}}, {Call::uniform_1f, -1, {0.5073f}},
    {Call::uniform_1f, -1, {0.25f}},
};

// A scene's draw at times that walk through its part of the timeline, 16 ms apart.
template <typename Scene>
void scene_draw(benchmark::State& state, float scene_length_ms) {
    const Scene scene(idle_program());
    float ms = 0.0f;
    for (auto _ : state) {
        scene.draw(ms, frame_width, frame_height);
        ms += 16.0f;
        if (ms >= scene_length_ms) ms = 0.0f;
    }
}

void scene_floor(benchmark::State& state, const std::vector<RecordedCall>* frame) {
    gl::api = idle_table();
    for (auto _ : state) {
        replay(*frame);
        benchmark::ClobberMemory();
    }
}

void balls_draw(benchmark::State& state) { scene_draw<tavolune::BallsScene>(state, 12000.0f); }
void balls_floor(benchmark::State& state) { scene_floor(state, &balls_frame_calls); }
void fractals_draw(benchmark::State& state) {
    scene_draw<tavolune::FractalsScene>(state, 18000.0f);
}
void fractals_floor(benchmark::State& state) { scene_floor(state, &fractals_frame_calls); }

// The timeline's own step on top of a scene: the clock, the pump, the choice of scene.
struct IdlePlatform {
    std::chrono::steady_clock::time_point now() const { return std::chrono::steady_clock::now(); }
    template <typename Handler>
    void pump(Handler&&) {}
    void present() {}
    DrawingSize drawable_size() const { return full_drawing_size; }
    void set_title(const std::string&) {}
};

void timeline_step(benchmark::State& state) {
    const tavolune::BallsScene balls(idle_program());
    const tavolune::FractalsScene fractals(idle_program());
    IdlePlatform platform;
    brelvik::player::TimelinePlayer player(balls, fractals);
    for (auto _ : state) benchmark::DoNotOptimize(player.frame(platform));
}

}  // namespace

BENCHMARK(balls_draw);
BENCHMARK(balls_floor);
BENCHMARK(fractals_draw);
BENCHMARK(fractals_floor);
BENCHMARK(timeline_step);

// With --frames N, draws N frames of each scene and exits, for counting instructions per frame with
// valgrind --tool=callgrind --toggle-collect='*Scene::draw*' (see bench/README.md).
int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--frames") == 0) {
        const int frames = std::atoi(argv[2]);
        const tavolune::BallsScene balls(idle_program());
        const tavolune::FractalsScene fractals(idle_program());
        for (int frame = 0; frame < frames; ++frame) {
            const float ms = static_cast<float>(frame) * 16.0f;
            balls.draw(std::fmod(ms, 12000.0f), frame_width, frame_height);
            fractals.draw(std::fmod(ms, 18000.0f), frame_width, frame_height);
        }
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
