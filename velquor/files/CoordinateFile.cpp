#include "velquor/files/CoordinateFile.h"

#include "velquor/files/FieldSplit.h"
#include "velquor/files/NumberText.h"
#include "velquor/files/ShownText.h"

#include <algorithm>

namespace velquor {

namespace {

// A name and two or three fields that no number could begin, such as "Nume;N;E;H": a field
// with a digit in front of a typo ("12x") is a faulty number, not a header.
bool IsHeader(const Fields& fields)
{
    if (fields.firstEmpty || (fields.count != 3 && fields.count != 4))
        return false;
    return std::none_of(fields.first.begin() + 1, fields.first.begin() + static_cast<std::ptrdiff_t>(fields.count),
                        [](std::string_view field) {
                            const char c = field.front();
                            return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == ',';
                        });
}

}  // namespace

LineRead ReadPointLine(std::string_view line, int number, const PointLayout&, NamedPoint& point)
{
    if (IsSkipped(line))
        return {LineKind::Skipped};
    auto faulty = [&](std::string problem) { return LineRead{LineKind::Faulty, false, {number, std::move(problem)}}; };
    const Fields fields = SplitFields(line);
    if (auto problem = EmptyField(fields))
        return faulty(*problem);
    if (fields.count != 3 && fields.count != 4)
        return faulty("expected a name and two or three numbers");
    point.name.assign(fields.first[0]);
    point.value = {0.0, 0.0, 0.0};
    point.hasThird = fields.count == 4;
    point.line = number;
    point.extra.clear();
    for (std::size_t f = 1; f < fields.count; ++f)
        if (auto problem = ReadNumber(fields.first[f], point.value[f - 1], fields.decimalComma))
            return faulty(*problem);
    if (auto problem = ControlInName(point.name))
        return faulty(*problem);
    return {LineKind::Point, fields.decimalComma};
}

CoordinateReader::CoordinateReader(ByteSource source, std::size_t block) : lines_(std::move(source), block) {}

bool CoordinateReader::Next()
{
    if (error_)
        return false;
    while (std::optional<std::string_view> line = lines_.Next()) {
        if (!layoutKnown_) {
            if (IsSkipped(*line))
                continue;
            layoutKnown_ = true;
            if (IsHeader(SplitFields(*line))) {
                layout_.header = true;
                continue;
            }
        }
        LineRead read = ReadPointLine(*line, lines_.Number(), layout_, point_);
        if (read.kind == LineKind::Skipped)
            continue;
        if (read.kind == LineKind::Faulty) {
            error_ = std::move(read.error);
            return false;
        }
        decimalComma_ = read.decimalComma;
        any_ = true;
        return true;
    }
    if (lines_.Form() == TextForm::Utf16WithoutBom) {
        error_ = FileError{1, Utf16WithoutBom};
        return false;
    }
    if (!any_ && !lines_.Unreadable())
        error_ = FileError{0, "the file holds no point"};
    return false;
}

}  // namespace velquor
