#include "velquor/PointConverter.h"

#include "velquor/files/ShownText.h"

namespace velquor {

PointConverter::PointConverter(Model model, bool reversed, CsvDialect dialect, PointLayout layout)
    : model_(std::move(model)), reversed_(reversed), dialect_(dialect), layout_(std::move(layout))
{
    for (const Axis& axis : reversed_ ? FirstAxes(model_) : SecondAxes(model_))
        columns_.push_back({axis.name, axis.decimals});
}

void PointConverter::AppendHeader(std::string& csv) const
{
    AppendCsvHeader(csv, columns_, dialect_, layout_.extraNames);
}

std::optional<FileError> PointConverter::Append(const NamedPoint& point, std::string& csv) const
{
    std::optional<Point3> converted = reversed_ ? Reverse(model_, point.value) : Forward(model_, point.value);
    if (!converted)
        return FileError{point.line, "the point " + Shown(point.name) + " cannot be converted with this model."};
    // A list read wrongly, or a point of another place, is stopped here rather than written.
    switch (PlaceOf(model_, reversed_, point.value, *converted, point.hasThird)) {
    case Place::OutsideArea:
        return FileError{point.line, "the point " + Shown(point.name) + " lies outside the model's area of use."};
    case Place::OutsideHeights:
        return FileError{point.line,
                         "the point " + Shown(point.name) + " has a height outside the model's range of heights."};
    case Place::Inside:
        break;
    }
    AppendCsvPoint(csv, columns_, point.name, *converted, point.hasThird, dialect_, point.extra);
    return std::nullopt;
}

}  // namespace velquor
