// The desktop-to-ES rewrite of a shader source: version, precision and uniform initialisers.
#include "es_source.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>

namespace brelvik::gl_toolkit {

namespace {

// Letters, digits and '_' make a word; the cast keeps a negative char from reaching std::isalnum,
// which takes only unsigned char values or EOF.
bool is_identifier_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    return text;
}

// A decimal or exponent literal, with the suffix GLSL allows; the whole text must be the number.
std::optional<float> number_of(std::string_view text) {
    text = trimmed(text);
    // One trailing f or F is dropped first, so "1.5f" reads as 1.5; "f" alone leaves nothing and
    // gives no number.
    if (!text.empty() && (text.back() == 'f' || text.back() == 'F')) text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    // Only digits, '.', signs and exponent letters pass, so hex, "inf", "nan" and any name or call
    // are refused before strtof sees them.
    for (char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c)) == 0 && c != '.' && c != '-' && c != '+' &&
            c != 'e' && c != 'E') {
            return std::nullopt;
        }
    }
    const std::string copy(text);
    char* end = nullptr;
    const float value = std::strtof(copy.c_str(), &end);
    // The value counts only when strtof consumed every character: "1.2.3" stops after "1.2" and
    // "-" consumes nothing, so both are refused.
    if (end != copy.c_str() + copy.size()) return std::nullopt;
    return value;
}

// The components of a float or vecN initialiser: a number, or vecN( ) of N numbers or of one.
std::optional<std::vector<float>> values_of(std::string_view type, std::string_view initialiser) {
    if (type == "float") {
        const std::optional<float> value = number_of(initialiser);
        if (!value) return std::nullopt;
        return std::vector<float>{*value};
    }
    if (type.size() != 4 || type.substr(0, 3) != "vec" || type[3] < '2' || type[3] > '4') {
        return std::nullopt;
    }
    const auto components = static_cast<std::size_t>(type[3] - '0');
    std::string_view call = trimmed(initialiser);
    // The initialiser must name exactly the uniform's type, so a vec4 set from vec3(...) gives
    // nothing; spaces before the '(' are allowed.
    if (call.substr(0, 4) != type) return std::nullopt;
    call = trimmed(call.substr(4));
    if (call.size() < 2 || call.front() != '(' || call.back() != ')') return std::nullopt;
    std::string_view arguments = call.substr(1, call.size() - 2);
    std::vector<float> values;
    // The arguments are split at each comma, and every piece must be a plain number, so a nested
    // call, 1.0/2.0 or an empty vecN() gives nothing.
    while (true) {
        const std::size_t comma = arguments.find(',');
        const std::optional<float> value = number_of(arguments.substr(0, comma));
        if (!value) return std::nullopt;
        values.push_back(*value);
        if (comma == std::string_view::npos) break;
        arguments.remove_prefix(comma + 1);
    }
    // A single argument fills every component, as GLSL's constructor does: vec3(0.5) gives 0.5,
    // 0.5, 0.5. Otherwise the count must match, so vec3(1, 2) gives nothing.
    if (values.size() == 1) values.assign(components, values.front());
    if (values.size() != components) return std::nullopt;
    return values;
}

// The words of a declaration before its '=': qualifiers, the type and the name, last.
std::vector<std::string_view> words_of(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        if (is_space(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && !is_space(text[end])) ++end;
        words.push_back(text.substr(i, end - i));
        i = end;
    }
    return words;
}

// One pass over the source records edits without changing the text: the first #version line and
// each uniform initialiser's span. finish then builds the ES text from those spans, which are
// positions in the original.
class Rewrite {
public:
    explicit Rewrite(std::string_view glsl) : glsl_(glsl) {}

    std::variant<EsSource, EsSourceError> run() {
        std::size_t i = 0;
        bool line_start = true;
        // Newlines and spaces are consumed without clearing line_start, so a '#' after indentation
        // still begins a directive; any other token clears it.
        while (i < glsl_.size()) {
            const char c = glsl_[i];
            if (c == '\n') {
                line_start = true;
                ++line_;
                ++i;
                continue;
            }
            if (is_space(c)) {
                ++i;
                continue;
            }
            if (glsl_.compare(i, 2, "//") == 0) {
                i = end_of_line(i);
            } else if (glsl_.compare(i, 2, "/*") == 0) {
                i = end_of_block_comment(i);
            } else if (c == '#' && line_start) {
                i = directive(i);
            } else if (is_identifier_char(c)) {
                std::size_t end = i;
                while (end < glsl_.size() && is_identifier_char(glsl_[end])) ++end;
                // The identifier is read to its end before the test, so only the whole word
                // counts: "uniforms" or "my_uniform" pass by.
                if (glsl_.substr(i, end - i) == "uniform") {
                    // The scan resumes just after the word, inside the declaration, so this loop
                    // still counts its newlines; the first declaration that cannot be rewritten
                    // ends the rewrite.
                    if (auto error = uniform_declaration(end)) return *error;
                }
                i = end;
            } else {
                ++i;
            }
            line_start = false;
        }
        return finish();
    }

private:
    std::size_t end_of_line(std::size_t i) const {
        const std::size_t end = glsl_.find('\n', i);
        return end == std::string_view::npos ? glsl_.size() : end;
    }

    std::size_t end_of_block_comment(std::size_t i) {
        const std::size_t end = glsl_.find("*/", i + 2);
        const std::size_t stop = end == std::string_view::npos ? glsl_.size() : end + 2;
        // The loop in run never sees these newlines, so they are counted here; an unclosed comment
        // runs to the end of the text.
        for (std::size_t k = i; k < stop; ++k) line_ += glsl_[k] == '\n' ? 1 : 0;
        return stop;
    }

    // A preprocessor line; the first #version is remembered, to be replaced.
    std::size_t directive(std::size_t i) {
        std::size_t word = i + 1;
        while (word < glsl_.size() && (glsl_[word] == ' ' || glsl_[word] == '\t')) ++word;
        const std::size_t end = end_of_line(i);
        // Only the first #version is recorded. Its span stops before a trailing '\r', and finish
        // removes the line ending that follows.
        if (!version_ && glsl_.compare(word, 7, "version") == 0) {
            std::size_t content_end = end;
            if (content_end > i && glsl_[content_end - 1] == '\r') --content_end;
            version_ = Span{i, content_end};
            version_line_ = line_;
        }
        return end;
    }

    // From just after the word "uniform" to its ';'; an initialiser is cut out and kept.
    std::optional<EsSourceError> uniform_declaration(std::size_t start) {
        int depth = 0;
        std::optional<std::size_t> equals;
        std::size_t i = start;
        // The walk goes to the first ';' outside parentheses, brackets and braces, noting the
        // first '=' at that level; without a ';' it runs to the end of the text.
        for (; i < glsl_.size() && !(glsl_[i] == ';' && depth == 0); ++i) {
            const char c = glsl_[i];
            if (c == '(' || c == '[' || c == '{') ++depth;
            if (c == ')' || c == ']' || c == '}') --depth;
            if (c == '=' && depth == 0 && !equals) equals = i;
        }
        if (!equals) return std::nullopt;
        const std::vector<std::string_view> words = words_of(glsl_.substr(start, *equals - start));
        const std::string_view initialiser = glsl_.substr(*equals + 1, i - *equals - 1);
        const std::string declaration(trimmed(glsl_.substr(start, i - start)));
        // For example, "uniform highp vec3 tint = vec3(1.0);" gives the words highp, vec3 and
        // tint. So tint is kept with 1, 1, 1, and the text becomes "uniform highp vec3 tint;".
        if (words.size() >= 2) {
            const std::string_view name = words.back();
            const std::string_view type = words[words.size() - 2];
            bool plain_name = !name.empty();
            for (char c : name) plain_name = plain_name && is_identifier_char(c);
            if (auto values = values_of(type, initialiser); values && plain_name) {
                initialisers_.push_back({std::string(name), std::move(*values)});
                std::size_t cut = *equals;
                while (cut > start && is_space(glsl_[cut - 1])) --cut;
                cuts_.push_back(Span{cut, i});
                return std::nullopt;
            }
        }
        // This is reached on fewer than two words, a name with brackets such as "tint[2]", or a
        // type or value that values_of refuses.
        return EsSourceError{
            "GLSL ES has no initialisers for uniforms, and this one cannot be "
            "set by the program instead: \"uniform " +
            declaration + ";\""};
    }

    // Applies the edits in the order of the text: the version line's and the cut initialisers.
    std::variant<EsSource, EsSourceError> finish() const {
        const std::string header =
            "#version 300 es\nprecision highp float;\nprecision highp int;\n";
        std::vector<Edit> edits;
        if (version_) {
            std::size_t after = version_->end;
            if (after < glsl_.size() && glsl_[after] == '\r') ++after;
            if (after < glsl_.size() && glsl_[after] == '\n') ++after;
            edits.push_back({{version_->begin, after},
                             header + "#line " + std::to_string(version_line_ + 1) + "\n"});
        } else {
            edits.push_back({{0, 0}, header + "#line 1\n"});
        }
        for (const Span& cut : cuts_) {
            // The line endings inside stay, so every line after keeps its number.
            std::string kept;
            for (std::size_t k = cut.begin; k < cut.end; ++k) {
                if (glsl_[k] == '\n') kept.push_back('\n');
            }
            edits.push_back({cut, std::move(kept)});
        }
        // Edits are sorted by start because the version edit is pushed first, though a cut may lie
        // earlier; each one copies the text up to its start and resumes at its end.
        std::sort(edits.begin(), edits.end(),
                  [](const Edit& a, const Edit& b) { return a.span.begin < b.span.begin; });
        std::string text;
        text.reserve(glsl_.size() + header.size() + 16);
        std::size_t copied = 0;
        for (const Edit& edit : edits) {
            text.append(glsl_.substr(copied, edit.span.begin - copied));
            text += edit.replacement;
            copied = edit.span.end;
        }
        text.append(glsl_.substr(copied));
        // The kept initialisers go out with the text, in source order, so they can be set on the
        // program instead.
        return EsSource{std::move(text), initialisers_};
    }

    struct Span {
        std::size_t begin;
        std::size_t end;
    };
    struct Edit {
        Span span;
        std::string replacement;
    };

    std::string_view glsl_;
    int line_ = 1;
    std::optional<Span> version_;
    int version_line_ = 0;
    std::vector<Span> cuts_;
    std::vector<UniformInitialiser> initialisers_;
};

}  // namespace

std::variant<EsSource, EsSourceError> to_es_source(std::string_view glsl) {
    return Rewrite(glsl).run();
}

}  // namespace brelvik::gl_toolkit
