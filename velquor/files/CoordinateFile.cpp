#include "velquor/files/CoordinateFile.h"

#include "velquor/files/FieldSplit.h"
#include "velquor/files/NumberText.h"
#include "velquor/files/ShownText.h"

#include <algorithm>

namespace velquor {

namespace {

constexpr const char* NotAPoint = "expected a name and two or three numbers";

struct Candidate {
    unsigned flag;
    char separator;
};
constexpr Candidate Candidates[] = {{HasSemicolon, ';'}, {HasTab, '\t'}, {HasComma, ','}};

// The separators a line's split may be tried at: a "," not in a line of decimal commas,
// where it separates nothing.
unsigned Tried(const Fields& fields)
{
    return fields.decimalComma ? fields.separators & ~unsigned{HasComma} : fields.separators;
}

LineRead Faulty(int number, std::string problem)
{
    return {LineKind::Faulty, {number, std::move(problem)}};
}

// The line split at `separator` alone, as ReadPointLine says. With `tentative`, nullopt when
// its second and third fields are no numbers, or its quotes are faulty: then `separator`
// does not split it, and the first such fault is kept in `fault`.
std::optional<LineRead> ReadCells(std::string_view line, char separator, int number, const PointLayout& layout,
                                  NamedPoint& point, bool tentative, std::optional<std::string>& fault)
{
    CellSplit split(line, separator);
    std::array<Cell, 4> first{};
    std::size_t got = 0;
    while (got < first.size() && split.Next(first[got]))
        ++got;
    auto quoteFault = [&]() -> std::optional<LineRead> {
        std::optional<std::string> problem = split.Fault();
        if (!tentative)
            return Faulty(number, *problem);
        if (!fault)
            fault = std::move(problem);
        return std::nullopt;
    };
    if (split.Faulty())
        return quoteFault();
    // In a line of ";" or tabs, a "," in a field that begins as a number is its decimal sign.
    const bool decimalComma =
        separator != ',' && std::any_of(first.begin() + 1, first.begin() + got,
                                        [](const Cell& c) { return c.comma && BeginsAsNumber(c.text); });
    for (std::size_t f = 1; f < 3; ++f) {
        std::optional<std::string> problem;
        if (f >= got)
            problem = NotAPoint;
        else if (first[f].text.empty())
            problem = "field " + std::to_string(f + 1) + " is empty";
        else if (!ReadShortNumber(first[f].text, point.value[f - 1], decimalComma))
            problem = ReadNumber(first[f].text, point.value[f - 1], decimalComma);
        if (problem) {
            if (tentative)
                return std::nullopt;
            return Faulty(number, *problem);
        }
    }
    if (first[0].text.empty())
        return Faulty(number, "field 1 is empty");
    AssignCell(point.name, first[0]);
    if (auto problem = ControlInName(point.name))
        return Faulty(number, *problem);
    point.value[2] = 0.0;
    point.hasThird = false;
    point.line = number;

    // The fields after N and E: a third number if the layout has room for one, then the
    // layout's extra columns; past them only empty fields.
    const std::size_t extras = layout.extraNames.size();
    const std::size_t numbers = layout.numbers ? static_cast<std::size_t>(layout.numbers) : 3;
    point.extra.resize(extras);
    for (std::string& column : point.extra)
        column.clear();
    Cell cell;
    for (std::size_t f = 3; f < got || split.Next(cell); ++f) {
        if (f < got)
            cell = first[f];
        if (f == 3 && numbers == 3) {
            if (cell.text.empty())
                continue;
            if (!ReadShortNumber(cell.text, point.value[2], decimalComma))
                if (auto problem = ReadNumber(cell.text, point.value[2], decimalComma))
                    return Faulty(number, *problem);
            point.hasThird = true;
        } else if (f - 1 - numbers < extras) {
            AssignCell(point.extra[f - 1 - numbers], cell);
        } else if (!cell.text.empty()) {
            return Faulty(number, extras == 0 ? std::string(NotAPoint)
                                              : "expected at most " + std::to_string(1 + numbers + extras) + " fields");
        }
    }
    if (split.Faulty())
        return quoteFault();
    return LineRead{LineKind::Point};
}

// The first of ";", a tab and "," that splits a point's line as ReadPointLine says.
std::optional<char> SeparatorOf(std::string_view line)
{
    NamedPoint scratch{};
    std::optional<std::string> fault;
    const unsigned separators = Tried(SplitFields(line));
    for (const Candidate& candidate : Candidates)
        if ((separators & candidate.flag) && ReadCells(line, candidate.separator, 0, {}, scratch, true, fault))
            return candidate.separator;
    return std::nullopt;
}

// The fields of a line split at `separator` alone, without the empty ones at its end; empty
// at a quote's fault.
std::vector<std::string> CellsOf(std::string_view line, char separator)
{
    std::vector<std::string> cells;
    CellSplit split(line, separator);
    for (Cell cell; split.Next(cell);)
        AssignCell(cells.emplace_back(), cell);
    if (split.Faulty())
        return {};
    while (!cells.empty() && cells.back().empty())
        cells.pop_back();
    return cells;
}

// The names of a first line that is a header: three fields or more, none empty and none
// that begins as a number, such as "Nume;N;E;H" (a field with a digit in front of a typo,
// "12x", is a faulty number, not a header). Split at the named separator, else at the first
// of ";", a tab and "," that gives three fields, else as SplitFields does, where it takes
// three or four.
std::optional<std::vector<std::string>> HeaderNames(std::string_view line, char named)
{
    auto header = [](std::vector<std::string> cells) -> std::optional<std::vector<std::string>> {
        if (cells.size() < 3 ||
            std::ranges::any_of(cells, [](const std::string& cell) { return cell.empty() || BeginsAsNumber(cell); }))
            return std::nullopt;
        return cells;
    };
    if (named)
        return header(CellsOf(line, named));
    const Fields fields = SplitFields(line);
    for (const Candidate& candidate : Candidates) {
        if (!(Tried(fields) & candidate.flag))
            continue;
        std::vector<std::string> cells = CellsOf(line, candidate.separator);
        if (cells.size() >= 3)
            return header(std::move(cells));
    }
    if (fields.firstEmpty || (fields.count != 3 && fields.count != 4))
        return std::nullopt;
    return header({fields.first.begin(), fields.first.begin() + static_cast<std::ptrdiff_t>(fields.count)});
}

// The layout as the first point's line and the header's names tell it. The numbers are the
// second and third fields and the fourth when it is empty or begins as a number (or, when
// the line ends before it, when the header has a fourth column); the columns after them, as
// many as the header or that line has, are the user's. Without a header, a column after
// three numbers that begins as one is a fourth number: the line is then no point.
PointLayout LayoutOf(std::string_view line, PointLayout layout, const std::vector<std::string>& header)
{
    const std::optional<char> separator = layout.separator ? std::optional<char>(layout.separator) : SeparatorOf(line);
    if (!separator)
        return layout;
    layout.semicolons = !layout.separator && *separator == ';';
    const std::vector<std::string> cells = CellsOf(line, *separator);
    const std::size_t n = cells.size();
    const std::size_t columns = std::max(n, header.size());
    const bool third = n >= 4 ? cells[3].empty() || BeginsAsNumber(cells[3]) : columns >= 4;
    const std::size_t numbers = third ? 3 : 2;
    if (columns <= 1 + numbers)
        return layout;
    if (header.empty() && n > 1 + numbers && BeginsAsNumber(cells[1 + numbers]))
        return layout;
    layout.numbers = static_cast<int>(numbers);
    for (std::size_t column = 1 + numbers; column < columns; ++column)
        layout.extraNames.push_back(column < header.size() ? header[column] : std::string());
    return layout;
}

// The separator that a first line "sep=;" names, or 0.
char NamedSeparator(std::string_view line)
{
    if (line.size() != 5 || !line.starts_with("sep="))
        return '\0';
    const char c = line[4];
    return c == ';' || c == ',' || c == '\t' ? c : '\0';
}

}  // namespace

LineRead ReadPointLine(std::string_view line, int number, const PointLayout& layout, NamedPoint& point)
{
    if (IsSkipped(line) || IsEmptyRow(line, layout.separator))
        return {LineKind::Skipped};
    if (layout.separator) {
        std::optional<std::string> fault;
        return *ReadCells(line, layout.separator, number, layout, point, false, fault);
    }
    if (layout.semicolons) {
        std::optional<std::string> unused;
        if (std::optional<LineRead> read = ReadCells(line, ';', number, layout, point, true, unused))
            return *read;
    }
    const Fields fields = SplitFields(line);
    if (fields.separators) {
        std::optional<std::string> fault;
        const unsigned tried = Tried(fields);
        for (const Candidate& candidate : Candidates)
            if (tried & candidate.flag)
                if (std::optional<LineRead> read =
                        ReadCells(line, candidate.separator, number, layout, point, true, fault))
                    return *read;
        if (fault)
            return Faulty(number, *fault);
    }
    if (fields.firstEmpty)
        return Faulty(number, *EmptyField(fields));
    if (fields.count != 3 && fields.count != 4)
        return Faulty(number, NotAPoint);
    AssignCell(point.name, {fields.first[0]});
    point.value = {0.0, 0.0, 0.0};
    point.hasThird = fields.count == 4;
    point.line = number;
    point.extra.resize(layout.extraNames.size());
    for (std::string& column : point.extra)
        column.clear();
    for (std::size_t f = 1; f < fields.count; ++f) {
        if (ReadShortNumber(fields.first[f], point.value[f - 1], fields.decimalComma))
            continue;
        if (auto problem = ReadNumber(fields.first[f], point.value[f - 1], fields.decimalComma))
            return Faulty(number, *problem);
    }
    if (auto problem = ControlInName(point.name))
        return Faulty(number, *problem);
    return {LineKind::Point};
}

CoordinateReader::CoordinateReader(ByteSource source, std::size_t block) : lines_(std::move(source), block) {}

bool CoordinateReader::Next()
{
    if (error_)
        return false;
    // A header of more than four columns that no point followed was the first faulty line.
    auto pendingFault = [&] {
        NamedPoint scratch{};
        PointLayout plain;
        plain.separator = layout_.separator;
        error_ = ReadPointLine(*pending_, pendingLine_, plain, scratch).error;
        return false;
    };
    while (std::optional<std::string_view> line = lines_.Next()) {
        const int number = lines_.Number();
        if (!layoutKnown_) {
            if (number == 1 && NamedSeparator(*line)) {
                layout_.separator = NamedSeparator(*line);
                continue;
            }
            if (IsSkipped(*line) || IsEmptyRow(*line, layout_.separator))
                continue;
            if (!headerChecked_) {
                headerChecked_ = true;
                if (std::optional<std::vector<std::string>> names = HeaderNames(*line, layout_.separator)) {
                    headerNames_ = std::move(*names);
                    layout_.header = headerNames_.size() <= 4;
                    if (!layout_.header) {
                        pending_ = std::string(*line);
                        pendingLine_ = number;
                    }
                    continue;
                }
            }
            layout_ = LayoutOf(*line, layout_, headerNames_);
            layoutKnown_ = true;
        }
        LineRead read = ReadPointLine(*line, number, layout_, point_);
        if (read.kind == LineKind::Skipped)
            continue;
        // The line after a long header tells whether it is one: a line whose fields fill its
        // columns, even with a fault further on, which is then that line's.
        if (pending_) {
            if (layout_.extraNames.empty())
                return pendingFault();
            layout_.header = true;
            pending_.reset();
        }
        if (read.kind == LineKind::Faulty) {
            error_ = std::move(read.error);
            return false;
        }
        any_ = true;
        return true;
    }
    if (pending_ && !lines_.Unreadable())
        return pendingFault();
    if (lines_.Form() == TextForm::Utf16WithoutBom) {
        error_ = FileError{1, Utf16WithoutBom};
        return false;
    }
    if (!any_ && !lines_.Unreadable())
        error_ = FileError{0, "the file holds no point"};
    return false;
}

}  // namespace velquor
