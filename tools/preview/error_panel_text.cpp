// Driver logs made readable, and the source lines they blame.
#include "preview/error_panel_text.hpp"

#include <algorithm>
#include <charconv>
#include <regex>

#include "gl_toolkit/utf8_repair.hpp"

namespace brelvik::preview {

namespace {

// U+FFFD encoded as UTF-8.
constexpr std::string_view replacement = "\xEF\xBF\xBD";
constexpr int tab_width = 4;

// One line made printable: tabs to the next stop, controls to U+FFFD, ill-formed UTF-8 too, and
// no blanks at its end.
std::string printable(std::string_view raw) {
    std::string line;
    int column = 0;
    // The text is repaired first, so ill-formed bytes already arrive as U+FFFD and the column
    // count below sees only well-formed UTF-8.
    for (const char c : gl_toolkit::with_replacement_characters(raw)) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\t') {
            // Spaces are added up to the next multiple of 4: at column 1 three spaces reach column
            // 4, and at column 4 four spaces reach 8.
            do {
                line += ' ';
            } while (++column % tab_width != 0);
            continue;
        }
        // This covers C0 controls and DEL. Each becomes U+FFFD and counts as one column.
        if (byte < 0x20 || byte == 0x7f) {
            line += replacement;
            ++column;
            continue;
        }
        line += c;
        // Continuation bytes take no column of their own.
        if ((byte & 0xC0) != 0x80) ++column;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

// The text split at LF, CR LF and a lone CR.
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // "a\r\nb\rc\n" gives "a", "b" and "c". A break at the very end adds no empty line, but
    // "a\n\nb" keeps the empty line in the middle.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

}  // namespace

std::string ErrorPanelText::heading() const {
    return file + " " + verdict + (line ? " - line " + std::to_string(*line) : std::string());
}

std::optional<int> line_blamed_by(std::string_view log) {
    // Mesa's "0:24(1):", the "ERROR: 0:24:" of others, and "0(24) :".
    static const std::regex blamed(
        R"((?:^|[^0-9])[0-9]+(?::([0-9]+)\([0-9]+\)|:([0-9]+):|\(([0-9]+)\) ?:))");
    std::match_results<std::string_view::const_iterator> match;
    // Only the earliest match counts. Each of the three forms captures its line number in its own
    // group, after a number that no digit comes right before.
    if (!std::regex_search(log.begin(), log.end(), match, blamed)) return std::nullopt;
    // Exactly one group matched, so the first one found is the line.
    for (int group = 1; group <= 3; ++group) {
        if (!match[group].matched) continue;
        const std::string digits = match[group].str();
        // More than 7 digits are refused so that stoi cannot overflow int. A line of 0 counts as
        // no line.
        if (digits.size() > 7) return std::nullopt;
        const int line = std::stoi(digits);
        return line > 0 ? std::optional(line) : std::nullopt;
    }
    return std::nullopt;
}

std::string driver_log_of(std::string_view description) {
    // A quoted log must end with the closing quote as the last character.
    if (description.size() < 2 || description.back() != '"') return {};
    // The quoted log's opening quote: the first ": \"" from which the rest unquotes whole.
    for (std::size_t open = description.find(": \""); open != std::string_view::npos;
         open = description.find(": \"", open + 1)) {
        // Each ": \"" is tried in turn because the text before the log may contain the same three
        // characters. The first from which the rest unquotes up to exactly the final quote is
        // taken.
        std::string log;
        bool whole = true;
        std::size_t i = open + 3;
        // The scan stops before the last character, the closing quote. An unescaped quote earlier
        // fails this candidate.
        for (; i + 1 < description.size() && whole; ++i) {
            const char c = description[i];
            if (c == '"') {
                whole = false;
                break;
            }
            if (c != '\\') {
                log += c;
                continue;
            }
            // The loop condition keeps i + 1 inside the string, so the escaped character exists.
            const char escaped = description[++i];
            switch (escaped) {
                case 'n':
                    log += '\n';
                    break;
                case 't':
                    log += '\t';
                    break;
                case 'r':
                    log += '\r';
                    break;
                case '0':
                    log += '\0';
                    break;
                case '"':
                    log += '"';
                    break;
                case '\\':
                    log += '\\';
                    break;
                case 'u': {
                    const std::size_t close = description.find('}', i);
                    if (i + 1 >= description.size() || description[i + 1] != '{' ||
                        close == std::string_view::npos) {
                        whole = false;
                        break;
                    }
                    unsigned code = 0;
                    const char* digits = description.data() + i + 2;
                    const char* end = description.data() + close;
                    const auto read = std::from_chars(digits, end, code, 16);
                    // A code is refused if it is empty, has digits that are not hex, has
                    // characters before the brace, or is above 0x9f.
                    if (read.ec != std::errc() || read.ptr != end || digits == end || code > 0x9f) {
                        whole = false;
                        break;
                    }
                    // Escaped are only the C0 and C1 controls, the latter two bytes in UTF-8.
                    if (code < 0x80) {
                        log += static_cast<char>(code);
                    } else {
                        log += static_cast<char>(0xc2);
                        log += static_cast<char>(code);
                    }
                    // i is left on the closing brace, and the loop's increment moves past it.
                    i = close;
                    break;
                }
                default:
                    whole = false;
            }
        }
        // The candidate counts only if the scan ended exactly on the final quote, that is with i
        // equal to size - 1.
        if (whole && i + 1 == description.size()) return log;
    }
    return {};
}

std::vector<std::string> readable_lines(std::string_view message) {
    // A C string ends at its NUL: what the log's buffer holds after it is not the message.
    message = message.substr(0, message.find('\0'));
    std::vector<std::string> lines;
    // Each line is made printable on its own, so a tab stop counts from the start of its own line.
    for (const std::string_view raw : split_lines(message)) lines.push_back(printable(raw));
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    while (!lines.empty() && lines.front().empty()) lines.erase(lines.begin());
    // Blank lines at either end are dropped, so a message of only breaks or NULs ends up here.
    if (lines.empty()) lines.emplace_back("(the driver gave no message)");
    return lines;
}

ErrorPanelText error_panel_text(std::string_view file, std::string_view message,
                                std::string_view source, std::optional<int> line) {
    ErrorPanelText text;
    text.message = readable_lines(message);
    // The message is cut at its NUL, so the blame is looked for only in the text that
    // readable_lines shows.
    if (!line) line = line_blamed_by(message.substr(0, message.find('\0')));
    const std::vector<std::string_view> lines = split_lines(source);
    text.file = std::string(file);
    if (!line) return text;
    text.line = line;
    const int count = static_cast<int>(lines.size());
    for (int number = std::max(1, *line - 1); number <= std::min(count, *line + 1); ++number) {
        text.source.push_back(
            {number, printable(lines[static_cast<std::size_t>(number - 1)]), number == *line});
    }
    return text;
}

}  // namespace brelvik::preview
