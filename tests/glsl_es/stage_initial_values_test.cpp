// The rules across a program's two stages of initial values, and the notes of values that are not
// finite.
#include "glsl_es/stage_initial_values.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace brelvik::glsl_es {
namespace {

UniformInitialiser floats(const char* name, std::vector<float> values, int line) {
    UniformInitialiser initialiser = float_initialiser(name, values);
    initialiser.line = line;
    return initialiser;
}

UniformInitialiser ints(const char* name, std::vector<std::uint32_t> words, int line) {
    return UniformInitialiser{name, GL_INT_VEC2, 1, std::move(words), line};
}

TEST(StageInitialValues, AUniformInitialisedDifferentlyInTheTwoStagesIsRefusedWithBothLines) {
    const EsSource desktop;
    const std::vector<UniformInitialiser> vertex = {
        floats("shared_k", {1.0f}, 3), ints("n", {1, 2}, 4), floats("only_v", {5.0f}, 5)};
    const std::vector<UniformInitialiser> fragment = {floats("same", {2.0f}, 7),
                                                      floats("shared_k", {2.0f}, 12)};
    const auto refusal =
        cross_stage_refusal({"v.vert", desktop, vertex}, {"f.frag", desktop, fragment});
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(*refusal,
              "initializers for uniform `shared_k' have differing values: v.vert, line 3, and "
              "f.frag, line 12");
}

TEST(StageInitialValues, TheSameValuesInBothStagesOrInOneAlonePass) {
    const EsSource desktop;
    const struct {
        std::vector<UniformInitialiser> vertex;
        std::vector<UniformInitialiser> fragment;
    } cases[] = {
        {{floats("k", {1.0f, 2.0f}, 3)}, {floats("k", {1.0f, 2.0f}, 9)}},
        {{floats("k", {0.0f}, 3)},
         {floats("k", {-0.0f}, 9)}},  // equal as floats, as the desktop compares
        {{floats("k", {1.0f}, 3)}, {floats("j", {2.0f}, 9)}},
        {{ints("n", {1, 2}, 3)}, {ints("n", {1, 2}, 4)}},
        {{}, {}},
    };
    // Each case must pass: equal lists, 0.0 against -0.0, different names, equal int words, and
    // two empty stages.
    for (const auto& c : cases) {
        EXPECT_FALSE(
            cross_stage_refusal({"v.vert", desktop, c.vertex}, {"f.frag", desktop, c.fragment})
                .has_value());
    }
    // Int initialisers are compared too: words {1, 2} against {1, 3} are refused.
    const std::vector<UniformInitialiser> differing_ints_v = {ints("n", {1, 2}, 3)};
    const std::vector<UniformInitialiser> differing_ints_f = {ints("n", {1, 3}, 8)};
    EXPECT_TRUE(cross_stage_refusal({"v.vert", desktop, differing_ints_v},
                                    {"f.frag", desktop, differing_ints_f})
                    .has_value());
}

// A default EsSource is desktop GLSL, and setting written_as_es marks it as GLSL ES. A mix is
// refused whichever stage holds the ES source, while two ES stages pass.
TEST(StageInitialValues, GlslEsAndDesktopGlslInOneProgramAreRefused) {
    EsSource es;
    es.written_as_es = true;
    const EsSource desktop;
    const std::vector<UniformInitialiser> none;
    EXPECT_EQ(cross_stage_refusal({"v.vert", desktop, none}, {"f.frag", es, none}),
              "all shaders must use same shading language version");
    EXPECT_EQ(cross_stage_refusal({"v.vert", es, none}, {"f.frag", desktop, none}),
              "all shaders must use same shading language version");
    EXPECT_FALSE(cross_stage_refusal({"v.vert", es, none}, {"f.frag", es, none}).has_value());
}

TEST(StageInitialValues, EachValueThatIsNotFiniteIsNamedOnceWithItsFileAndLine) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const EsSource desktop;
    // The array is built by hand so that one initialiser of count 3 holds 1.0, -inf and NaN as raw
    // float bits. Its note drops the "[0]" of its name, and it reports NaN rather than infinite.
    UniformInitialiser array{"w[0]", GL_FLOAT, 3, {}, 9};
    for (const float value : {1.0f, -inf, nan})
        array.words.push_back(std::bit_cast<std::uint32_t>(value));
    const std::vector<UniformInitialiser> values = {
        floats("fine", {1.0f, 2.0f}, 2), floats("q", {nan}, 4), floats("r", {0.0f, inf}, 6), array,
        // The bits of an int are never a float's NaN.
        ints("n", {0x7fc00000u, 0xffffffffu}, 8)};
    // Notes come in input order, with at most one for each initialiser. "fine" gives none, r gives
    // "infinite" for its inf, and the int initialiser gives none whatever its words.
    EXPECT_EQ(
        non_finite_notes({"f.frag", desktop, values}),
        (std::vector<std::string>{
            "f.frag, line 4: the initial value of q is NaN, as the browser's GL computes it",
            "f.frag, line 6: the initial value of r is infinite, as the browser's GL computes it",
            "f.frag, line 9: the initial value of w is NaN, as the browser's GL computes it"}));
}

}  // namespace
}  // namespace brelvik::glsl_es
