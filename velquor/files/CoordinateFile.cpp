#include "velquor/files/CoordinateFile.h"

#include "velquor/files/TextFields.h"

namespace velquor {

std::variant<std::vector<NamedPoint>, FileError> ParseCoordinates(std::string_view text)
{
    std::vector<NamedPoint> points;
    std::vector<std::string_view> lines = SplitLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int number = static_cast<int>(i + 1);
        if (IsSkipped(lines[i]))
            continue;
        std::vector<std::string_view> fields = SplitFields(lines[i]);
        if (auto problem = EmptyField(fields))
            return FileError{number, *problem};
        if (fields.size() != 3 && fields.size() != 4) {
            return FileError{number, "expected a name and two or three numbers"};
        }
        NamedPoint point{std::string(fields[0]), {0.0, 0.0, 0.0}, fields.size() == 4, number};
        for (std::size_t f = 1; f < fields.size(); ++f) {
            if (auto problem = ReadNumber(fields[f], point.value[f - 1])) {
                return FileError{number, *problem};
            }
        }
        points.push_back(std::move(point));
    }
    if (points.empty())
        return FileError{0, "the file holds no point"};
    return points;
}

}  // namespace velquor
