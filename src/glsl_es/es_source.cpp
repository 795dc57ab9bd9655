// The desktop-to-ES rewrite's writing: the version, the precision and the uniform initialisers as
// edits of the source that SourceLines reads and SourceOpening and UniformDeclaration parse.
#include "glsl_es/es_source.hpp"

#include <algorithm>
#include <optional>

#include "glsl_es/interface_layout.hpp"
#include "glsl_es/source_lines.hpp"
#include "glsl_es/source_opening.hpp"
#include "glsl_es/uniform_block.hpp"
#include "glsl_es/uniform_declaration.hpp"
#include "glsl_es/version_rule.hpp"

namespace brelvik::glsl_es {

namespace {

// One replacement, in the ES text, the evaluator's or both.
struct Edit {
    Span span;
    std::string text_replacement;
    std::string evaluator_replacement;
};

constexpr std::string_view evaluator_stage_words =
    // The stage's interface becomes plain variables, so that the text compiles as the evaluator's
    // fragment shader whatever its stage; the evaluator's own output is declared before.
    "layout(location = 0) out highp vec4 brelvik_bits;\n"
    "#define in\n#define out\n#define flat\n#define smooth\n#define centroid\n"
    "#define main brelvik_scene_main\n"
    // What the desktop converts to a float type implicitly.
    "void brelvik_float_from(float v) {} void brelvik_float_from(int v) {} "
    "void brelvik_float_from(uint v) {}\n"
    "void brelvik_vec2_from(vec2 v) {} void brelvik_vec2_from(ivec2 v) {} "
    "void brelvik_vec2_from(uvec2 v) {}\n"
    "void brelvik_vec3_from(vec3 v) {} void brelvik_vec3_from(ivec3 v) {} "
    "void brelvik_vec3_from(uvec3 v) {}\n"
    "void brelvik_vec4_from(vec4 v) {} void brelvik_vec4_from(ivec4 v) {} "
    "void brelvik_vec4_from(uvec4 v) {}\n";

constexpr std::string_view evaluator_vertex_words =
    "highp vec4 brelvik_position;\nhighp float brelvik_point_size;\n"
    "#define gl_Position brelvik_position\n#define gl_PointSize brelvik_point_size\n"
    "#define gl_VertexID 0\n#define gl_InstanceID 0\n";

// Whether the word stands in the code as a word of its own.
bool names_word(std::string_view code, std::string_view word) {
    for (std::size_t at = code.find(word); at != std::string_view::npos;
         at = code.find(word, at + 1)) {
        const std::size_t end = at + word.size();
        if ((at == 0 || !is_identifier_char(code[at - 1])) &&
            (end == code.size() || !is_identifier_char(code[end])))
            return true;
    }
    return false;
}

// The number of elements of "T[](a, b, c)" or "T[3](...)": what sizes an array declared "[]" with
// it as initialiser; nothing for any other expression, which the compiler then names.
std::optional<std::string> constructor_size(std::string_view expression) {
    std::size_t i = 0;
    while (i < expression.size() && is_identifier_char(expression[i])) ++i;
    if (i == 0) return std::nullopt;
    std::string_view rest = trimmed(expression.substr(i));
    if (rest.empty() || rest.front() != '[') return std::nullopt;
    const std::size_t close = rest.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view given = trimmed(rest.substr(1, close - 1));
    rest = trimmed(rest.substr(close + 1));
    if (rest.size() < 2 || rest.front() != '(' || rest.back() != ')') return std::nullopt;
    int depth = 0;
    int arguments = 1;
    for (std::size_t k = 0; k < rest.size(); ++k) {
        if (rest[k] == '(' || rest[k] == '[' || rest[k] == '{') ++depth;
        if (rest[k] == ')' || rest[k] == ']' || rest[k] == '}') --depth;
        // The constructor's own parenthesis closes before its end: "T[](a) + T[](b)".
        if (depth == 0 && k + 1 < rest.size()) return std::nullopt;
        if (rest[k] == ',' && depth == 1) ++arguments;
    }
    if (!given.empty()) return std::string(given);
    if (trimmed(rest.substr(1, rest.size() - 2)).empty()) return std::nullopt;
    return std::to_string(arguments);
}

// "vec3" for "highp vec3": a float scalar or vector type, which desktop GLSL initialises from ints
// and uints too; empty for any other.
std::string_view float_base_type(std::string_view type) {
    std::size_t begin = type.size();
    while (begin > 0 && is_identifier_char(type[begin - 1])) --begin;
    const std::string_view base = type.substr(begin);
    for (const std::string_view floating : {"float", "vec2", "vec3", "vec4"}) {
        if (base == floating) return floating;
    }
    return {};
}

// The writing: what the reading found, as edits of the read text in both forms.
class EsWriter {
public:
    EsWriter(const SourceLines& source, gl_toolkit::BuildStage stage)
        : source_(source), stage_(stage) {}

    EsSource run(std::string_view glsl) {
        const SourceOpening opening = read_opening(source_);
        const VersionRule rule = judge_version(opening.version);
        if (rule.kind == VersionRule::Kind::refused) {
            // The browser's compiler then says why, at the version line's own number.
            const std::size_t line = opening.version ? opening.version->line + 1 : 1;
            EsSource refused;
            refused.text =
                "#version 300 es\n#line " + std::to_string(line) + "\n#error " + rule.reason + "\n";
            return refused;
        }
        if (rule.kind == VersionRule::Kind::es) {
            EsSource as_written;
            as_written.text = std::string(glsl);
            as_written.written_as_es = true;
            return as_written;
        }
        write_opening(opening);
        for (const UniformBlock& block : find_uniform_blocks(source_)) write_block(block);
        // The evaluator's stage has no such interface: its variables are plain ones there.
        for (const Span& layout : find_interface_layouts(source_)) {
            edits_.push_back({layout,
                              source_.code().substr(layout.begin, layout.end - layout.begin),
                              std::string(layout.end - layout.begin, ' ')});
        }
        for (const UniformDeclaration& declaration : find_uniform_declarations(source_)) {
            write_declaration(declaration);
        }
        // Stable: the opening line comes before a header put at the same place.
        std::stable_sort(edits_.begin(), edits_.end(),
                         [](const Edit& a, const Edit& b) { return a.span.begin < b.span.begin; });
        EsSource es;
        es.text = applied(false);
        if (!initialised_.empty()) es.evaluator = applied(true);
        es.initialised = std::move(initialised_);
        return es;
    }

private:
    void write_opening(const SourceOpening& opening) {
        const std::size_t header_at = opening.header_line < source_.line_count()
                                          ? source_.line(opening.header_line).begin
                                          : source_.code().size();
        constexpr std::string_view es_version = "#version 300 es";
        if (opening.version && opening.version->line == 0) {
            edits_.push_back({source_.line(0), std::string(es_version), std::string(es_version)});
        } else {
            // ES wants the version on the first line: blank lines and comments may not precede it.
            std::string first = std::string(es_version) + "\n";
            if (header_at != 0) first += "#line 1\n";
            edits_.push_back({{0, 0}, first, first});
            if (opening.version) edits_.push_back({source_.line(opening.version->line), "", ""});
        }
        const std::string line_directive =
            "#line " + std::to_string(source_.counted_line_number(opening.header_line)) + "\n";
        const std::string precision =
            "precision highp float;\nprecision highp int;\n" + opaque_precisions();
        std::string evaluator_header = precision + std::string(evaluator_stage_words);
        if (stage_ == gl_toolkit::BuildStage::vertex) evaluator_header += evaluator_vertex_words;
        edits_.push_back({{header_at, header_at},
                          precision + line_directive,
                          evaluator_header + line_directive});
    }

    // The desktop has no precisions, and ES gives no opaque type but sampler2D and samplerCube a
    // default: each that the source names gets highp, the desktop's, by its own line.
    std::string opaque_precisions() const {
        constexpr std::string_view opaque_types[] = {
            "sampler2D",         "sampler3D",      "samplerCube",          "sampler2DShadow",
            "samplerCubeShadow", "sampler2DArray", "sampler2DArrayShadow", "isampler2D",
            "isampler3D",        "isamplerCube",   "isampler2DArray",      "usampler2D",
            "usampler3D",        "usamplerCube",   "usampler2DArray"};
        std::string precisions;
        for (const std::string_view type : opaque_types) {
            if (names_word(source_.code(), type))
                precisions += "precision highp " + std::string(type) + ";\n";
        }
        return precisions;
    }

    // The text's line endings, each other character a space: the same lines, blank.
    std::string blanked(Span span) const {
        std::string blank = source_.code().substr(span.begin, span.end - span.begin);
        for (char& c : blank) {
            if (c != '\n') c = ' ';
        }
        return blank;
    }

    void edit_both(Span span, const std::string& replacement) {
        edits_.push_back({span, replacement, replacement});
    }

    // WebGL draws nothing while a block that the program keeps has no buffer, and the demo binds
    // none: the block's members become plain uniforms, which read zeros as the desktop's unbound
    // block does here. A block with an instance name becomes a struct of that name's uniform.
    void write_block(const UniformBlock& block) {
        const std::string type = "brelvik_block_" + block.name;
        edit_both(block.head,
                  (block.instance.empty() ? "" : "struct " + type + " {") + blanked(block.head));
        for (const Span& member : block.members) {
            if (block.instance.empty()) edit_both({member.begin, member.begin}, "uniform ");
        }
        for (const Span& layout : block.member_layouts) edit_both(layout, blanked(layout));
        edit_both(block.tail,
                  (block.instance.empty() ? std::string()
                                          : "}; uniform " + type + " " + block.instance + ";") +
                      blanked(block.tail));
    }

    void write_declaration(const UniformDeclaration& declaration) {
        const std::string& code = source_.code();
        std::string consts;
        std::string macros;
        for (const UniformDeclaration::Initialised& initialiser : declaration.initialised) {
            const std::string index = std::to_string(initialised_.size());
            std::string array = initialiser.array;
            if (!array.empty() &&
                trimmed(std::string_view(array).substr(1, array.size() - 2)).empty()) {
                // ES wants a uniform array's size, which the desktop takes from the initialiser.
                if (const auto size = constructor_size(initialiser.expression)) {
                    array = "[" + *size + "]";
                    edits_.push_back({initialiser.array_at, array, array});
                }
            }
            consts += " const " + declaration.type + " brelvik_init_" + index + array + " = ";
            const std::string_view base = float_base_type(declaration.type);
            if (array.empty() && !base.empty()) {
                // Desktop GLSL converts an int or a uint initialiser of a float type, and ES
                // converts nothing: the constructor converts, and the overloads of the check take
                // exactly the types that the desktop converts.
                consts += std::string(base) + "(" + initialiser.expression +
                          "); void brelvik_check_" + index + "() { brelvik_" + std::string(base) +
                          "_from(" + initialiser.expression + "); }";
            } else {
                consts += initialiser.expression + ";";
            }
            macros += "\n#define BRELVIK_INIT_" + index;
            initialised_.push_back({initialiser.name, source_.line_number_at(declaration.start)});
            // The line endings inside stay, so every line after keeps its number.
            std::string kept;
            for (std::size_t k = initialiser.cut.begin; k < initialiser.cut.end; ++k) {
                if (code[k] == '\n') kept.push_back('\n');
            }
            edits_.push_back({initialiser.cut, kept, kept});
        }
        const std::size_t after = declaration.semicolon + 1;
        const std::string line_directive =
            "\n#line " +
            std::to_string(source_.counted_line_number(
                static_cast<std::size_t>(source_.line_number_at(declaration.semicolon) - 1))) +
            "\n";
        edits_.push_back({{after, after}, "", consts + macros + line_directive});
    }

    std::string applied(bool evaluator) const {
        const std::string& code = source_.code();
        std::string text;
        text.reserve(code.size() + 512);
        std::size_t copied = 0;
        for (const Edit& edit : edits_) {
            text.append(code, copied, edit.span.begin - copied);
            text += evaluator ? edit.evaluator_replacement : edit.text_replacement;
            copied = edit.span.end;
        }
        text.append(code, copied);
        return text;
    }

    const SourceLines& source_;
    gl_toolkit::BuildStage stage_;
    std::vector<Edit> edits_;
    std::vector<EsInitialised> initialised_;
};

}  // namespace

EsSource to_es_source(std::string_view glsl, gl_toolkit::BuildStage stage) {
    const SourceLines source(glsl);
    return EsWriter(source, stage).run(glsl);
}

}  // namespace brelvik::glsl_es
