// The desktop-to-ES rewrite of a shader source: line ends, comments, version, precision and the
// uniform initialisers.
#include "glsl_es/es_source.hpp"

#include <algorithm>
#include <cctype>
#include <optional>

namespace brelvik::gl_toolkit {

namespace {

bool is_identifier_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    return text;
}

std::string on_one_line(std::string_view text) {
    std::string line(trimmed(text));
    std::replace(line.begin(), line.end(), '\n', ' ');
    return line;
}

// CR LF and a lone CR end a line as LF does: the preprocessor counts all three.
std::string with_lf_line_ends(std::string_view glsl) {
    std::string code;
    code.reserve(glsl.size());
    for (std::size_t i = 0; i < glsl.size(); ++i) {
        if (glsl[i] != '\r') {
            code += glsl[i];
        } else {
            code += '\n';
            if (i + 1 < glsl.size() && glsl[i + 1] == '\n') ++i;
        }
    }
    return code;
}

// Each character of a comment becomes a space, its line endings stay: what the preprocessor
// sees, at the same places.
void blank_comments(std::string& code) {
    std::size_t i = 0;
    while (i < code.size()) {
        if (code.compare(i, 2, "//") == 0) {
            while (i < code.size() && code[i] != '\n') code[i++] = ' ';
        } else if (code.compare(i, 2, "/*") == 0) {
            code[i] = code[i + 1] = ' ';
            i += 2;
            while (i < code.size() && code.compare(i, 2, "*/") != 0) {
                if (code[i] != '\n') code[i] = ' ';
                ++i;
            }
            if (i < code.size()) {
                code[i] = code[i + 1] = ' ';
                i += 2;
            }
        } else {
            ++i;
        }
    }
}

struct Span {
    std::size_t begin;
    std::size_t end;
};

// One replacement, in the ES text, the evaluator's or both.
struct Edit {
    Span span;
    std::string text_replacement;
    std::string evaluator_replacement;
};

// A parsed declarator with an initialiser: what the evaluator's const needs.
struct Initialiser {
    std::string name;
    std::string array;        // "[3]", or empty
    std::string expression;   // as written, on one line
    std::optional<Span> cut;  // the '=' and the expression, which the ES text loses; none without
};

constexpr std::string_view evaluator_stage_words =
    // The stage's interface becomes plain variables, so that the text compiles as the evaluator's
    // fragment shader whatever its stage; the evaluator's own output is declared before.
    "layout(location = 0) out highp vec4 brelvik_bits;\n"
    "#define in\n#define out\n#define flat\n#define smooth\n#define centroid\n"
    "#define layout(qualifiers)\n#define main brelvik_scene_main\n";

constexpr std::string_view evaluator_vertex_words =
    "highp vec4 brelvik_position;\nhighp float brelvik_point_size;\n"
    "#define gl_Position brelvik_position\n#define gl_PointSize brelvik_point_size\n"
    "#define gl_VertexID 0\n#define gl_InstanceID 0\n";

class Rewrite {
public:
    Rewrite(std::string_view glsl, BuildStage stage)
        : code_(with_lf_line_ends(glsl)), stage_(stage) {
        blank_comments(code_);
        std::size_t begin = 0;
        for (;;) {
            const std::size_t end = code_.find('\n', begin);
            lines_.push_back({begin, end == std::string::npos ? code_.size() : end});
            if (end == std::string::npos) break;
            begin = end + 1;
        }
        // A directive goes on over the lines that a backslash continues.
        directive_.assign(lines_.size(), false);
        bool continued = false;
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            const std::string_view line = line_text(i);
            directive_[i] = continued || (!trimmed(line).empty() && trimmed(line).front() == '#');
            continued = directive_[i] && !line.empty() && line.back() == '\\';
        }
    }

    EsSource run() {
        const std::optional<std::size_t> version = version_line();
        const std::size_t header_line = first_declaration_line(version);
        const std::size_t header_at =
            header_line < lines_.size() ? lines_[header_line].begin : code_.size();
        constexpr std::string_view es_version = "#version 300 es";
        if (version && *version == 0) {
            edits_.push_back({{lines_[0].begin, lines_[0].end},
                              std::string(es_version),
                              std::string(es_version)});
        } else {
            // ES wants the version on the first line: blank lines and comments may not precede it.
            std::string opening = std::string(es_version) + "\n";
            if (header_at != 0) opening += "#line 1\n";
            edits_.push_back({{0, 0}, opening, opening});
            if (version) edits_.push_back({{lines_[*version].begin, lines_[*version].end}, "", ""});
        }
        const std::string line_directive = "#line " + std::to_string(header_line + 1) + "\n";
        const std::string precision = "precision highp float;\nprecision highp int;\n";
        std::string evaluator_header = precision + std::string(evaluator_stage_words);
        if (stage_ == BuildStage::vertex) evaluator_header += evaluator_vertex_words;
        edits_.push_back({{header_at, header_at},
                          precision + line_directive,
                          evaluator_header + line_directive});
        find_uniform_declarations();

        // Stable: the opening line comes before a header put at the same place.
        std::stable_sort(edits_.begin(), edits_.end(),
                         [](const Edit& a, const Edit& b) { return a.span.begin < b.span.begin; });
        EsSource source;
        source.text = applied(false);
        if (!initialised_.empty()) source.evaluator = applied(true);
        source.initialised = std::move(initialised_);
        return source;
    }

private:
    std::string_view line_text(std::size_t i) const {
        return std::string_view(code_).substr(lines_[i].begin, lines_[i].end - lines_[i].begin);
    }

    std::string_view directive_name(std::size_t i) const {
        std::string_view line = trimmed(line_text(i));
        if (line.empty() || line.front() != '#') return {};
        line = trimmed(line.substr(1));
        std::size_t end = 0;
        while (end < line.size() && is_identifier_char(line[end])) ++end;
        return line.substr(0, end);
    }

    int line_number_at(std::size_t position) const {
        const auto after =
            std::upper_bound(lines_.begin(), lines_.end(), position,
                             [](std::size_t at, const Span& line) { return at < line.begin; });
        return static_cast<int>(after - lines_.begin());
    }

    // The source's version line: its first line that is not blank, when that is one.
    std::optional<std::size_t> version_line() const {
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            if (trimmed(line_text(i)).empty()) continue;
            if (directive_name(i) == "version") return i;
            return std::nullopt;
        }
        return std::nullopt;
    }

    // The line that the default precision goes before: the first that is not a directive, or the
    // start of the outermost conditional around it. ES takes #extension only before it.
    std::size_t first_declaration_line(std::optional<std::size_t> version) const {
        int depth = 0;
        std::size_t outermost = 0;
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            if ((version && i == *version) || trimmed(line_text(i)).empty()) continue;
            if (!directive_[i]) return depth > 0 ? outermost : i;
            const std::string_view name = directive_name(i);
            if (name == "if" || name == "ifdef" || name == "ifndef") {
                if (depth++ == 0) outermost = i;
            } else if (name == "endif" && depth > 0) {
                --depth;
            }
        }
        return lines_.size();
    }

    bool in_directive(std::size_t position) const {
        return directive_[static_cast<std::size_t>(line_number_at(position) - 1)];
    }

    void find_uniform_declarations() {
        std::size_t i = 0;
        while (i < code_.size()) {
            if (!is_identifier_char(code_[i])) {
                ++i;
                continue;
            }
            std::size_t end = i;
            while (end < code_.size() && is_identifier_char(code_[end])) ++end;
            if (std::string_view(code_).substr(i, end - i) == "uniform" && !in_directive(i)) {
                end = uniform_declaration(i, end);
            }
            i = end;
        }
    }

    // From the word "uniform" at start to its ';'; where it ends.
    std::size_t uniform_declaration(std::size_t start, std::size_t after_word) {
        int depth = 0;
        bool block = false;
        std::vector<Span> declarators;
        std::size_t declarator_begin = after_word;
        std::size_t i = after_word;
        for (; i < code_.size() && !(code_[i] == ';' && depth == 0); ++i) {
            const char c = code_[i];
            if (c == '(' || c == '[' || c == '{') ++depth;
            if (c == ')' || c == ']' || c == '}') --depth;
            if (c == '{' && depth == 1) block = true;
            if (c == ',' && depth == 0) {
                declarators.push_back({declarator_begin, i});
                declarator_begin = i + 1;
            }
        }
        if (i >= code_.size()) return i;
        declarators.push_back({declarator_begin, i});
        if (block) return i + 1;

        std::string type;
        std::vector<Initialiser> found;
        for (std::size_t d = 0; d < declarators.size(); ++d) {
            std::optional<Initialiser> parsed =
                declarator(declarators[d], d == 0 ? &type : nullptr);
            if (!parsed) return i + 1;  // not declarators that this reading knows: left as written
            if (!parsed->cut) continue;
            found.push_back(std::move(*parsed));
        }
        if (found.empty()) return i + 1;

        std::string consts;
        std::string macros;
        for (Initialiser& initialiser : found) {
            const std::string index = std::to_string(initialised_.size());
            consts += " const " + type + " brelvik_init_" + index + initialiser.array + " = " +
                      initialiser.expression + ";";
            macros += "\n#define BRELVIK_INIT_" + index;
            initialised_.push_back({initialiser.name, line_number_at(start)});
            // The line endings inside stay, so every line after keeps its number.
            std::string kept;
            for (std::size_t k = initialiser.cut->begin; k < initialiser.cut->end; ++k) {
                if (code_[k] == '\n') kept.push_back('\n');
            }
            edits_.push_back({*initialiser.cut, kept, kept});
        }
        const std::string line_directive = "\n#line " + std::to_string(line_number_at(i)) + "\n";
        edits_.push_back({{i + 1, i + 1}, "", consts + macros + line_directive});
        return i + 1;
    }

    // One declarator: [type] name [array] [= expression]. The first one's type goes to type;
    // nothing means a text that is not a declarator.
    std::optional<Initialiser> declarator(Span span, std::string* type) const {
        const std::string_view text =
            std::string_view(code_).substr(span.begin, span.end - span.begin);
        int depth = 0;
        std::optional<std::size_t> equals;
        for (std::size_t k = 0; k < text.size(); ++k) {
            if (text[k] == '(' || text[k] == '[' || text[k] == '{') ++depth;
            if (text[k] == ')' || text[k] == ']' || text[k] == '}') --depth;
            if (text[k] == '=' && depth == 0) {
                equals = k;
                break;
            }
        }
        std::string_view left = text.substr(0, equals.value_or(text.size()));
        while (!left.empty() && is_space(left.back())) left.remove_suffix(1);
        const std::size_t left_end = left.size();
        Initialiser parsed;
        if (!left.empty() && left.back() == ']') {
            const std::size_t open = left.rfind('[');
            if (open == std::string_view::npos) return std::nullopt;
            parsed.array = on_one_line(left.substr(open));
            left = left.substr(0, open);
            while (!left.empty() && is_space(left.back())) left.remove_suffix(1);
        }
        std::size_t name_begin = left.size();
        while (name_begin > 0 && is_identifier_char(left[name_begin - 1])) --name_begin;
        parsed.name = std::string(left.substr(name_begin));
        if (parsed.name.empty() || std::isdigit(static_cast<unsigned char>(parsed.name[0])) != 0)
            return std::nullopt;
        const std::string_view before_name = trimmed(left.substr(0, name_begin));
        if (type != nullptr) {
            if (before_name.empty()) return std::nullopt;
            *type = on_one_line(before_name);
        } else if (!before_name.empty()) {
            return std::nullopt;
        }
        if (!equals) return parsed;
        parsed.expression = on_one_line(text.substr(*equals + 1));
        if (parsed.expression.empty()) return std::nullopt;
        parsed.cut = Span{span.begin + left_end, span.end};
        return parsed;
    }

    std::string applied(bool evaluator) const {
        std::string text;
        text.reserve(code_.size() + 512);
        std::size_t copied = 0;
        for (const Edit& edit : edits_) {
            text.append(code_, copied, edit.span.begin - copied);
            text += evaluator ? edit.evaluator_replacement : edit.text_replacement;
            copied = edit.span.end;
        }
        text.append(code_, copied);
        return text;
    }

    std::string code_;
    BuildStage stage_;
    std::vector<Span> lines_;
    std::vector<bool> directive_;
    std::vector<Edit> edits_;
    std::vector<EsInitialised> initialised_;
};

}  // namespace

EsSource to_es_source(std::string_view glsl, BuildStage stage) {
    return Rewrite(glsl, stage).run();
}

}  // namespace brelvik::gl_toolkit
