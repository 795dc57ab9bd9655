// The one table of GL type codes: the shapes of the value types, and the texts of the type names.
#include "gl_toolkit/gl_type.hpp"

#include <gtest/gtest.h>

#include "gl_toolkit/glsl_type_name.hpp"

namespace brelvik::gl_toolkit {
namespace {

using Kind = GlType::Shape::Kind;

// For a matrix, components is columns times rows and columns is the first number of its name:
// MAT2x3 has 2 columns and 6 components, MAT3x2 has 3 and 6; every non-matrix type has 0 columns.
TEST(GlType, GivesEachValueTypeItsComponentsKindAndColumns) {
    struct Case {
        GLenum code;
        int components;
        Kind kind;
        int columns;
    };
    const Case cases[] = {
        {GL_FLOAT, 1, Kind::floating, 0},
        {GL_FLOAT_VEC2, 2, Kind::floating, 0},
        {GL_FLOAT_VEC3, 3, Kind::floating, 0},
        {GL_FLOAT_VEC4, 4, Kind::floating, 0},
        {GL_INT, 1, Kind::signed_integer, 0},
        {GL_INT_VEC2, 2, Kind::signed_integer, 0},
        {GL_INT_VEC3, 3, Kind::signed_integer, 0},
        {GL_INT_VEC4, 4, Kind::signed_integer, 0},
        {GL_UNSIGNED_INT, 1, Kind::unsigned_integer, 0},
        {GL_UNSIGNED_INT_VEC2, 2, Kind::unsigned_integer, 0},
        {GL_UNSIGNED_INT_VEC3, 3, Kind::unsigned_integer, 0},
        {GL_UNSIGNED_INT_VEC4, 4, Kind::unsigned_integer, 0},
        {GL_BOOL, 1, Kind::boolean, 0},
        {GL_BOOL_VEC2, 2, Kind::boolean, 0},
        {GL_BOOL_VEC3, 3, Kind::boolean, 0},
        {GL_BOOL_VEC4, 4, Kind::boolean, 0},
        {GL_FLOAT_MAT2, 4, Kind::floating, 2},
        {GL_FLOAT_MAT3, 9, Kind::floating, 3},
        {GL_FLOAT_MAT4, 16, Kind::floating, 4},
        {GL_FLOAT_MAT2x3, 6, Kind::floating, 2},
        {GL_FLOAT_MAT2x4, 8, Kind::floating, 2},
        {GL_FLOAT_MAT3x2, 6, Kind::floating, 3},
        {GL_FLOAT_MAT3x4, 12, Kind::floating, 3},
        {GL_FLOAT_MAT4x2, 8, Kind::floating, 4},
        {GL_FLOAT_MAT4x3, 12, Kind::floating, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const GlType* type = find_gl_type(c.code);
        // Both assertions stop the case before dereferencing a missing row or an empty shape.
        ASSERT_NE(type, nullptr);
        ASSERT_TRUE(type->shape.has_value());
        EXPECT_EQ(type->shape->components, c.components);
        EXPECT_EQ(type->shape->kind, c.kind);
        EXPECT_EQ(type->shape->columns, c.columns);
    }
}

TEST(GlType, TheOtherCodesHaveNoShape) {
    // These codes must either be missing from the table or be present without a shape.
    const GLenum codes[] = {GL_BYTE,       GL_UNSIGNED_BYTE, GL_SHORT, GL_UNSIGNED_SHORT,
                            GL_SAMPLER_2D, GL_SAMPLER_3D,    0x8B5D,   0,
                            0x140A};
    for (const GLenum code : codes) {
        const GlType* type = find_gl_type(code);
        // Either outcome passes, so this test does not fix whether the table lists these codes at
        // all.
        EXPECT_TRUE(type == nullptr || !type->shape) << std::hex << code;
    }
}

// The type names come from the same rows: a row's text, or "Unknown type" for a row without one.
TEST(GlType, TheTypeNamesAreTheRowsTexts) {
    // Every code in this range, listed or not, must give the row's text, or "Unknown type" when
    // there is no row or its text is empty.
    for (GLenum code = 0x1400; code < 0x1410; ++code) {
        const GlType* type = find_gl_type(code);
        const std::string_view text =
            type == nullptr || type->text.empty() ? "Unknown type" : type->text;
        EXPECT_EQ(glsl_type_name(code), text) << std::hex << code;
    }
    // The same rule over the second range of codes.
    for (GLenum code = 0x8B40; code < 0x8B70; ++code) {
        const GlType* type = find_gl_type(code);
        const std::string_view text =
            type == nullptr || type->text.empty() ? "Unknown type" : type->text;
        EXPECT_EQ(glsl_type_name(code), text) << std::hex << code;
    }
    // These rows have shapes in the first test yet give "Unknown type" here, so a shape and a text
    // are held independently in a row.
    EXPECT_EQ(glsl_type_name(GL_FLOAT_MAT2x3), "Unknown type");
    EXPECT_EQ(glsl_type_name(GL_UNSIGNED_INT_VEC3), "Unknown type");
}

}  // namespace
}  // namespace brelvik::gl_toolkit
