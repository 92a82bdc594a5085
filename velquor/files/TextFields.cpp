#include "velquor/files/TextFields.h"

#include <charconv>

namespace velquor {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Skips the digits at `at` and tells whether there was at least one.
bool SkipDigits(std::string_view s, std::size_t& at)
{
    std::size_t start = at;
    while (at < s.size() && IsDigit(s[at]))
        ++at;
    return at > start;
}

// [+-] (digits [. digits] | . digits) [(e|E) [+-] digits], and nothing else: no "inf",
// "nan", hexadecimal or "," as decimal point, all of which std::from_chars would take
// or stop at.
bool IsPlainNumber(std::string_view s)
{
    std::size_t at = 0;
    if (at < s.size() && (s[at] == '+' || s[at] == '-'))
        ++at;
    bool whole = SkipDigits(s, at);
    bool fraction = false;
    if (at < s.size() && s[at] == '.') {
        ++at;
        fraction = SkipDigits(s, at);
    }
    if (!whole && !fraction)
        return false;
    if (at < s.size() && (s[at] == 'e' || s[at] == 'E')) {
        ++at;
        if (at < s.size() && (s[at] == '+' || s[at] == '-'))
            ++at;
        if (!SkipDigits(s, at))
            return false;
    }
    return at == s.size();
}

}  // namespace

std::vector<std::string_view> SplitLines(std::string_view text)
{
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        lines.push_back(line);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

std::string_view TrimBlanks(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool IsSkipped(std::string_view line)
{
    line = TrimBlanks(line);
    return line.empty() || line.front() == '#';
}

std::vector<std::string_view> SplitFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    // Cut at each "," and ";" first; a piece between two of them is then split at its blanks.
    for (;;) {
        std::size_t cut = line.find_first_of(",;");
        std::string_view piece = TrimBlanks(line.substr(0, cut));
        if (piece.empty())
            fields.push_back(piece);
        while (!piece.empty()) {
            std::size_t end = piece.find_first_of(" \t");
            fields.push_back(piece.substr(0, end));
            piece = TrimBlanks(piece.substr(end == std::string_view::npos ? piece.size() : end));
        }
        if (cut == std::string_view::npos)
            break;
        line.remove_prefix(cut + 1);
    }
    return fields;
}

std::optional<std::string> EmptyField(const std::vector<std::string_view>& fields)
{
    for (std::size_t f = 0; f < fields.size(); ++f) {
        if (fields[f].empty())
            return "field " + std::to_string(f + 1) + " is empty";
    }
    return std::nullopt;
}

std::optional<std::string> ReadNumber(std::string_view field, double& value)
{
    if (!IsPlainNumber(field))
        return Quoted(field) + " is not a number";
    // std::from_chars takes no "+".
    if (field.front() == '+')
        field.remove_prefix(1);
    auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error == std::errc::result_out_of_range)
        return Quoted(field) + " is out of range";
    if (error != std::errc() || end != field.data() + field.size()) {
        return Quoted(field) + " is not a number";
    }
    return std::nullopt;
}

std::string Quoted(std::string_view field)
{
    constexpr std::size_t longest = 40;
    std::string_view shown = field;
    if (field.size() > longest) {
        // Cut before a UTF-8 continuation byte would split a character.
        std::size_t cut = longest;
        while (cut > 0 && (static_cast<unsigned char>(field[cut]) & 0xC0) == 0x80)
            --cut;
        shown = field.substr(0, cut);
    }
    std::string quoted = "'";
    quoted += shown;
    if (shown.size() < field.size())
        quoted += "...";
    quoted += '\'';
    return quoted;
}

}  // namespace velquor
