// Finding the version line and the start of a source's declarations.
#include "glsl_es/source_opening.hpp"

namespace brelvik::glsl_es {

namespace {

std::optional<SourceOpening::Version> version_line(const SourceLines& source) {
    for (std::size_t i = 0; i < source.line_count(); ++i) {
        // Comments are already blanked, so a line holding only a comment is skipped as blank.
        if (trimmed(source.line_text(i)).empty()) continue;
        if (source.directive_name(i) != "version") return std::nullopt;
        SourceOpening::Version version{i, {}};
        std::string_view rest = trimmed(source.line_text(i));
        // The '#' and then the word "version" are cut, and the rest splits on spaces: "#version
        // 330 core" gives {"330", "core"}.
        rest = trimmed(rest.substr(1));
        rest = trimmed(rest.substr(std::string_view("version").size()));
        while (!rest.empty()) {
            std::size_t end = 0;
            while (end < rest.size() && !is_space(rest[end])) ++end;
            version.words.emplace_back(rest.substr(0, end));
            rest = trimmed(rest.substr(end));
        }
        return version;
    }
    return std::nullopt;
}

std::size_t first_declaration_line(const SourceLines& source,
                                   const std::optional<SourceOpening::Version>& version) {
    // depth counts the open #if, #ifdef and #ifndef; #else and #elif leave it as it is. outermost
    // holds the line of the conditional opened at depth 0.
    int depth = 0;
    std::size_t outermost = 0;
    for (std::size_t i = 0; i < source.line_count(); ++i) {
        if ((version && i == version->line) || trimmed(source.line_text(i)).empty()) continue;
        // Example: "#version 300 es", "#ifdef X", "precision ..." gives the line of "#ifdef X", so
        // the header goes before the whole conditional.
        if (!source.is_directive(i)) return depth > 0 ? outermost : i;
        const std::string_view name = source.directive_name(i);
        if (name == "if" || name == "ifdef" || name == "ifndef") {
            if (depth++ == 0) outermost = i;
        } else if (name == "endif" && depth > 0) {
            --depth;
        }
    }
    // A source of only directives and blank lines gives the line after its last.
    return source.line_count();
}

}  // namespace

SourceOpening read_opening(const SourceLines& source) {
    SourceOpening opening;
    opening.version = version_line(source);
    opening.header_line = first_declaration_line(source, opening.version);
    return opening;
}

}  // namespace brelvik::glsl_es
