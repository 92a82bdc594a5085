#include "velquor/files/FieldSplit.h"

#include "velquor/files/TextBytes.h"

namespace velquor {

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

namespace {

// The bytes that end a field, blanks, "," and ";", looked up rather than compared in turn;
// in a line of decimal commas, "," is none.
template <bool Comma>
constexpr std::array<bool, 256> FieldEnds = [] {
    std::array<bool, 256> ends{};
    for (char c : {' ', '\t', ';'})
        ends[static_cast<unsigned char>(c)] = true;
    ends[static_cast<unsigned char>(',')] = Comma;
    return ends;
}();

template <bool Comma>
bool EndsField(char c)
{
    return FieldEnds<Comma>[static_cast<unsigned char>(c)];
}
// [+-] digits, and nothing else.
bool IsWholeNumber(std::string_view s)
{
    if (!s.empty() && (s.front() == '+' || s.front() == '-'))
        s.remove_prefix(1);
    std::size_t at = 0;
    return SkipDigits(s, at) && at == s.size();
}

// Whether a blank run with a tab separates two fields of the line (whose blanks at either
// end are trimmed): a tab next to a "," is a blank around it, not the separator.
bool HasTabSeparator(std::string_view line)
{
    line = TrimBlanks(line);
    for (std::size_t at = line.find('\t'); at != std::string_view::npos; at = line.find('\t', at + 1)) {
        std::size_t first = at;
        while (first > 0 && IsBlank(line[first - 1]))
            --first;
        std::size_t last = at;
        while (last + 1 < line.size() && IsBlank(line[last + 1]))
            ++last;
        if (line[first - 1] != ',' && line[last + 1] != ',')
            return true;
    }
    return false;
}

// Splits as SplitFields says into the empty `fields`, with "," a separator or not, and tells
// whether the line is a spreadsheet's: ";" or a tab between fields, and a "," right after a
// field's digits and before another digit. Lines without such a "," take no more than
// splitting them.
template <bool Comma>
bool Split(std::string_view line, Fields& fields)
{
    auto add = [&](std::string_view field) {
        if (fields.count < Fields::Kept)
            fields.first[fields.count] = field;
        if (field.empty() && !fields.firstEmpty)
            fields.firstEmpty = fields.count;
        ++fields.count;
    };
    const std::size_t n = line.size();
    std::size_t at = 0;
    bool semicolon = false;
    bool commaInNumber = false;
    auto skipBlanks = [&] {
        while (at < n && IsBlank(line[at]))
            ++at;
    };
    skipBlanks();
    for (;;) {
        const std::size_t start = at;
        while (at < n && !EndsField<Comma>(line[at]))
            ++at;
        const std::size_t end = at;
        add(line.substr(start, end - start));
        skipBlanks();
        if (at == n)
            break;
        if ((Comma && line[at] == ',') || line[at] == ';') {
            if (line[at] == ';')
                semicolon = true;
            else if (at == end && at + 1 < n && IsDigit(line[at + 1]))
                commaInNumber |= IsWholeNumber(line.substr(start, end - start));
            ++at;
            skipBlanks();
            if (at == n) {
                add({});
                break;
            }
        }
    }
    return commaInNumber && (semicolon || HasTabSeparator(line));
}

}  // namespace

// One result, filled in place: a line costs no copy of its fields, and no local of them.
Fields SplitFields(std::string_view line)
{
    Fields fields;
    if (Split<true>(line, fields)) {
        fields = Fields{};
        Split<false>(line, fields);
        fields.decimalComma = true;
    }
    return fields;
}

std::optional<std::string> EmptyField(const Fields& fields)
{
    if (fields.firstEmpty)
        return "field " + std::to_string(*fields.firstEmpty + 1) + " is empty";
    return std::nullopt;
}
}  // namespace velquor
