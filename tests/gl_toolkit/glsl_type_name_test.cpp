// The fixed table of GLSL type names.
#include "gl_toolkit/glsl_type_name.hpp"

#include <gtest/gtest.h>

namespace brelvik::gl_toolkit {
namespace {

// Each of the 21 codes must give exactly its listed text.
TEST(GlslTypeName, NamesTheTwentyOneCodesOfTheTable) {
    struct Case {
        GLenum code;
        const char* text;
    };
    const Case cases[] = {
        {0x1400, "byte"},           {0x1401, "unsigned byte"}, {0x1402, "short"},
        {0x1403, "unsigned short"}, {0x1404, "int"},           {0x1405, "unsigned int"},
        {0x1406, "float"},          {0x8B50, "float vec2"},    {0x8B51, "float vec3"},
        {0x8B52, "float vec4"},     {0x8B53, "int vec2"},      {0x8B54, "int vec3"},
        {0x8B55, "int vec4"},       {0x8B56, "bool"},          {0x8B57, "bool vec2"},
        {0x8B58, "bool vec3"},      {0x8B59, "bool vec4"},     {0x8B5A, "float mat2"},
        {0x8B5B, "float mat3"},     {0x8B5C, "float mat4"},    {0x8B5E, "sampler 2d"},
    };
    for (const Case& c : cases) EXPECT_EQ(glsl_type_name(c.code), c.text) << std::hex << c.code;
}

TEST(GlslTypeName, EveryOtherCodeIsUnknown) {
    // Codes just beside the table's entries (0x1407 after 0x1406, 0x8B4F before 0x8B50, 0x8B5D in
    // the gap between 0x8B5C and 0x8B5E, 0x8B5F after it), plus 0 and the largest value, must all
    // be unknown.
    for (GLenum code : {0u, 0x1407u, 0x140Au, 0x8B4Fu, 0x8B5Du, 0x8B5Fu, 0x8B60u, 0x8DC8u, 0x8FFEu,
                        0xFFFFFFFFu}) {
        EXPECT_EQ(glsl_type_name(code), "Unknown type") << std::hex << code;
    }
}

}  // namespace
}  // namespace brelvik::gl_toolkit
