#include "velquor/PointConverter.h"

#include "velquor/files/ShownText.h"

namespace velquor {

namespace {

std::vector<Column> ColumnsOf(const std::vector<Axis>& axes)
{
    std::vector<Column> columns;
    for (const Axis& axis : axes)
        columns.push_back({axis.name, axis.decimals});
    return columns;
}

}  // namespace

PointConverter::PointConverter(Conversion conversion, const Model& model, bool reversed, CsvDialect dialect,
                               PointLayout layout)
    : PointConverter(std::move(conversion), reversed, dialect, std::move(layout),
                     ColumnsOf(reversed ? FirstAxes(model) : SecondAxes(model)))
{
}

PointConverter::PointConverter(Conversion conversion, bool reversed, CsvDialect dialect, PointLayout layout,
                               std::vector<Column> columns)
    : conversion_(std::move(conversion)), reversed_(reversed), dialect_(dialect), layout_(std::move(layout)),
      columns_(std::move(columns))
{
}

PointConverter PointConverter::Copy() const
{
    return PointConverter(conversion_.Copy(), reversed_, dialect_, layout_, columns_);
}

void PointConverter::AppendHeader(std::string& csv) const
{
    AppendCsvHeader(csv, columns_, dialect_, layout_.extraNames);
}

std::optional<FileError> PointConverter::Append(const NamedPoint& point, std::string& csv)
{
    std::optional<Point3> converted = reversed_ ? conversion_.Reverse(point.value) : conversion_.Forward(point.value);
    if (!converted)
        return FileError{point.line, "the point " + Shown(point.name) + " cannot be converted with this model."};
    // A list read wrongly, or a point of another place, is stopped here rather than written.
    switch (conversion_.PlaceOf(reversed_, point.value, *converted, point.hasThird)) {
    case Conversion::Place::OutsideArea:
        return FileError{point.line, "the point " + Shown(point.name) + " lies outside the model's area of use."};
    case Conversion::Place::OutsideHeights:
        return FileError{point.line,
                         "the point " + Shown(point.name) + " has a height outside the model's range of heights."};
    case Conversion::Place::Inside:
        break;
    }
    AppendCsvPoint(csv, columns_, point.name, *converted, point.hasThird, dialect_, point.extra);
    return std::nullopt;
}

}  // namespace velquor
