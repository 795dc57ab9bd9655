// Reading uniform blocks: their layout, name, members and instance.
#include "glsl_es/uniform_block.hpp"

#include <string_view>

#include "glsl_es/uniform_declaration.hpp"

namespace brelvik::glsl_es {

namespace {

// Where a "layout(...)" that ends just before position starts; position when there is none.
std::size_t layout_before(const std::string& code, std::size_t position) {
    // Spaces before "uniform" are stepped back over. A ')' must come next, then the nearest '('
    // before it, then the whole word "layout". "layout(std140) uniform" gives the start of
    // "layout".
    std::size_t i = position;
    while (i > 0 && is_space(code[i - 1])) --i;
    if (i == 0 || code[i - 1] != ')') return position;
    const std::size_t open = code.rfind('(', i - 1);
    if (open == std::string::npos) return position;
    std::size_t word_end = open;
    while (word_end > 0 && is_space(code[word_end - 1])) --word_end;
    constexpr std::string_view layout = "layout";
    if (word_end < layout.size() ||
        code.compare(word_end - layout.size(), layout.size(), layout) != 0)
        return position;
    const std::size_t begin = word_end - layout.size();
    // A longer word ending in "layout", such as "mylayout", is not the qualifier.
    if (begin > 0 && is_identifier_char(code[begin - 1])) return position;
    return begin;
}

// The block whose word "uniform" is at start, when one starts there.
std::optional<UniformBlock> read_block(const std::string& code, std::size_t start,
                                       std::size_t after_word) {
    std::size_t i = after_word;
    while (i < code.size() && is_space(code[i])) ++i;
    const std::size_t name_begin = i;
    while (i < code.size() && is_identifier_char(code[i])) ++i;
    // A block needs "uniform Name {". For "uniform float x;", "float" is read as the name, and 'x'
    // rather than '{' follows it, so no block is found.
    if (i == name_begin) return std::nullopt;
    UniformBlock block;
    block.name = code.substr(name_begin, i - name_begin);
    while (i < code.size() && is_space(code[i])) ++i;
    if (i >= code.size() || code[i] != '{') return std::nullopt;
    block.head = {layout_before(code, start), i + 1};
    std::size_t member_begin = i + 1;
    // Members split at each ';' up to the first '}'. Empty pieces are dropped, and leading spaces
    // are cut from each member.
    for (++i; i < code.size() && code[i] != '}'; ++i) {
        if (code[i] == ';') {
            if (!trimmed(std::string_view(code).substr(member_begin, i - member_begin)).empty()) {
                while (is_space(code[member_begin])) ++member_begin;
                block.members.push_back({member_begin, i});
            }
            member_begin = i + 1;
        } else if (is_identifier_char(code[i]) && !is_identifier_char(code[i - 1]) &&
                   code.compare(i, 6, "layout") == 0 && !is_identifier_char(code[i + 6])) {
            // A layout's text is stepped over to its ')', so nothing inside it is read as a
            // member's ';' or the block's '}'.
            const std::size_t close = code.find(')', i);
            if (close == std::string::npos) return std::nullopt;
            block.member_layouts.push_back({i, close + 1});
            i = close;
        }
    }
    // A block with no '}' is not taken.
    if (i >= code.size()) return std::nullopt;
    const std::size_t semicolon = code.find(';', i);
    if (semicolon == std::string::npos) return std::nullopt;
    block.tail = {i, semicolon + 1};
    // The text between '}' and ';' is the instance: "} inst[2];" gives "inst[2]", and "};" gives
    // an empty one.
    block.instance = on_one_line(std::string_view(code).substr(i + 1, semicolon - i - 1));
    return block;
}

}  // namespace

std::vector<UniformBlock> find_uniform_blocks(const SourceLines& source) {
    const std::string& code = source.code();
    std::vector<UniformBlock> found;
    for_each_uniform_keyword(source, [&](std::size_t begin, std::size_t end) {
        auto block = read_block(code, begin, end);
        if (!block) return end;
        // After a block the scan goes on past its ';', so no word among its members is read as
        // "uniform"; otherwise it goes on just after the word.
        end = block->tail.end;
        found.push_back(std::move(*block));
        return end;
    });
    return found;
}

}  // namespace brelvik::glsl_es
