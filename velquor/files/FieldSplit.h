#pragma once

// How a line of a coordinate or entities file splits into its fields.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velquor {

// A line that holds only blanks, or whose first non-blank byte is "#".
bool IsSkipped(std::string_view line);

// `s` without the blanks (space, tab) at either end.
std::string_view TrimBlanks(std::string_view s);

// The fields of a line. Blanks (space, tab) around the line are ignored; two fields are
// separated either by a run of blanks or by one "," or ";" with any blanks around it. So a
// "," or ";" next to another, or at either end of the line, leaves an empty field.
// A line that has ";" or a tab between its fields, and a "," between the digits that begin a
// field and another digit ("326186,828"), is a spreadsheet's: there "," separates nothing
// and is the decimal sign of its numbers.
// The first few fields are kept; the others are only counted.
// The first few fields are kept; the others are only counted. `separators` tells which of
// ";", "," and the tab the line holds at all.
enum Separators : unsigned { HasSemicolon = 1, HasTab = 2, HasComma = 4 };
struct Fields {
    static constexpr std::size_t Kept = 4;
    std::array<std::string_view, Kept> first;
    std::size_t count = 0;
    std::optional<std::size_t> firstEmpty;  // counted from 0
    bool decimalComma = false;
    unsigned separators = 0;
};
Fields SplitFields(std::string_view line);

// The problem with the first empty field, if there is one.
std::optional<std::string> EmptyField(const Fields& fields);

// Whether a field begins as a number does: a digit, a sign, "." or ",".
bool BeginsAsNumber(std::string_view field);

// A line of nothing but blanks and separators, as a spreadsheet writes its empty rows:
// ";", "," and the tab, or only `separator` when it is not 0. Inline: most lines begin with
// a name, which settles them at the first byte.
inline bool IsEmptyRow(std::string_view line, char separator)
{
    for (char c : line)
        if (!(c == ' ' || c == '\t' || (separator ? c == separator : c == ';' || c == ',')))
            return false;
    return true;
}

// One field of a line that one separator alone splits, as spreadsheets read a CSV (RFC 4180):
// the blanks around it are dropped, and one that begins with a double quote runs to the
// quote that closes it, holding the separator or anything else, and "" for a quote.
struct Cell {
    std::string_view text;  // without its quotes; a quoted one may hold ""
    bool quoted = false;
    bool comma = false;  // the text holds a ","
};

// The fields of a line split at `separator` alone, one at a time.
class CellSplit {
public:
    CellSplit(std::string_view line, char separator) : line_(line), separator_(separator) {}
    // The next field, or false after the last one or at a fault.
    bool Next(Cell& cell);
    // A quote that the line does not close, or more than blanks after a closing quote.
    bool Faulty() const { return problem_ != Problem::None; }
    std::optional<std::string> Fault() const;

private:
    std::string_view line_;
    char separator_;
    std::size_t at_ = 0;
    std::size_t index_ = 0;  // of the field read last, from 1
    bool done_ = false;
    enum class Problem { None, Unclosed, AfterQuote } problem_ = Problem::None;
};

// The cell's text as the spreadsheet means it, with "" read as one quote.
void AssignCell(std::string& out, const Cell& cell);

}  // namespace velquor
