#include "velquor/files/FieldSplit.h"

#include "velquor/files/TextBytes.h"

#include <algorithm>

namespace velquor {

std::string_view TrimBlanks(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Its first byte that is no blank tells: no trimming of the other end.
bool IsSkipped(std::string_view line)
{
    for (char c : line)
        if (!IsBlank(c))
            return c == '#';
    return true;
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
    bool comma = false;
    bool tab = false;
    bool commaInNumber = false;
    auto skipBlanks = [&] {
        while (at < n && IsBlank(line[at])) {
            tab |= line[at] == '\t';
            ++at;
        }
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
            if (line[at] == ';') {
                semicolon = true;
            } else {
                comma = true;
                if (at == end && at + 1 < n && IsDigit(line[at + 1]))
                    commaInNumber |= IsWholeNumber(line.substr(start, end - start));
            }
            ++at;
            skipBlanks();
            if (at == n) {
                add({});
                break;
            }
        }
    }
    fields.separators = (semicolon ? HasSemicolon : 0u) | (tab ? HasTab : 0u) | (comma ? HasComma : 0u);
    return commaInNumber && (semicolon || HasTabSeparator(line));
}

}  // namespace

// One result, filled in place: a line costs no copy of its fields, and no local of them.
Fields SplitFields(std::string_view line)
{
    Fields fields;
    if (Split<true>(line, fields)) {
        const unsigned separators = fields.separators;
        fields = Fields{};
        Split<false>(line, fields);
        fields.decimalComma = true;
        fields.separators = separators;
    }
    return fields;
}

std::optional<std::string> EmptyField(const Fields& fields)
{
    if (fields.firstEmpty)
        return "field " + std::to_string(*fields.firstEmpty + 1) + " is empty";
    return std::nullopt;
}

bool BeginsAsNumber(std::string_view field)
{
    if (field.empty())
        return false;
    const char c = field.front();
    return IsDigit(c) || c == '+' || c == '-' || c == '.' || c == ',';
}

// On locals: the line's bytes could alias the members, which the loops would then reload.
bool CellSplit::Next(Cell& cell)
{
    if (done_)
        return false;
    const std::string_view line = line_;
    const char separator = separator_;
    const std::size_t n = line.size();
    std::size_t at = at_;
    auto skipBlanks = [&] {
        while (at < n && IsBlank(line[at]) && line[at] != separator)
            ++at;
    };
    ++index_;
    skipBlanks();
    if (at < n && line[at] == '"') {
        const std::size_t start = ++at;
        // The closing quote is one not followed by another; a pair is one quote of the text.
        for (;; ++at) {
            if (at == n) {
                problem_ = Problem::Unclosed;
                done_ = true;
                return false;
            }
            if (line[at] != '"')
                continue;
            if (at + 1 < n && line[at + 1] == '"') {
                ++at;
                continue;
            }
            break;
        }
        const std::string_view text = line.substr(start, at - start);
        cell = {text, true, std::ranges::any_of(text, [](char c) { return c == ','; })};
        ++at;
        skipBlanks();
        if (at < n && line[at] != separator) {
            problem_ = Problem::AfterQuote;
            done_ = true;
            return false;
        }
    } else {
        // The blanks in front are skipped; those at the end are dropped here.
        const std::size_t start = at;
        bool comma = false;
        for (; at < n && line[at] != separator; ++at)
            comma |= line[at] == ',';
        std::size_t end = at;
        while (end > start && IsBlank(line[end - 1]))
            --end;
        cell = {line.substr(start, end - start), false, comma};
    }
    if (at == n)
        done_ = true;
    else
        ++at;
    at_ = at;
    return true;
}

std::optional<std::string> CellSplit::Fault() const
{
    const std::string field = "field " + std::to_string(index_);
    if (problem_ == Problem::Unclosed)
        return field + " opens a double quote that the line does not close";
    if (problem_ == Problem::AfterQuote)
        return field + " holds more than blanks after its closing double quote";
    return std::nullopt;
}

void AssignCell(std::string& out, const Cell& cell)
{
    // In place: a name as long as the last line's, as most are, costs a copy and no more.
    out.resize(cell.text.size());
    std::copy(cell.text.begin(), cell.text.end(), out.begin());
    if (!cell.quoted)
        return;
    // Each "" in the text is one quote: keep every other.
    std::size_t to = 0;
    for (std::size_t from = 0; from < out.size(); ++from, ++to) {
        out[to] = out[from];
        if (out[from] == '"')
            ++from;
    }
    out.resize(to);
}
}  // namespace velquor
