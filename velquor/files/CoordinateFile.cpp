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

CoordinateReader::CoordinateReader(ByteSource source, std::size_t block) : lines_(std::move(source), block) {}

bool CoordinateReader::Next()
{
    if (error_)
        return false;
    while (std::optional<std::string_view> line = lines_.Next()) {
        if (IsSkipped(*line))
            continue;
        const int number = lines_.Number();
        const Fields fields = SplitFields(*line);
        if (headerMayCome_) {
            headerMayCome_ = false;
            if (IsHeader(fields))
                continue;
        }
        if (auto problem = EmptyField(fields)) {
            error_ = FileError{number, *problem};
            return false;
        }
        if (fields.count != 3 && fields.count != 4) {
            error_ = FileError{number, "expected a name and two or three numbers"};
            return false;
        }
        point_.name.assign(fields.first[0]);
        point_.value = {0.0, 0.0, 0.0};
        point_.hasThird = fields.count == 4;
        point_.line = number;
        for (std::size_t f = 1; f < fields.count; ++f) {
            if (auto problem = ReadNumber(fields.first[f], point_.value[f - 1], fields.decimalComma)) {
                error_ = FileError{number, *problem};
                return false;
            }
        }
        if (auto problem = ControlInName(point_.name)) {
            error_ = FileError{number, *problem};
            return false;
        }
        decimalComma_ = fields.decimalComma;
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
