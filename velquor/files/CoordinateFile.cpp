#include "velquor/files/CoordinateFile.h"

namespace velquor {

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
            if (auto problem = ReadNumber(fields.first[f], point_.value[f - 1])) {
                error_ = FileError{number, *problem};
                return false;
            }
        }
        if (auto problem = ControlInName(point_.name)) {
            error_ = FileError{number, *problem};
            return false;
        }
        any_ = true;
        return true;
    }
    if (!any_ && !lines_.Unreadable())
        error_ = FileError{0, "the file holds no point"};
    return false;
}

}  // namespace velquor
