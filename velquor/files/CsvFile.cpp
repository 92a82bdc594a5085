#include "velquor/files/CsvFile.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace velquor {

namespace {

void AppendField(std::string& out, std::string_view field)
{
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += field;
        return;
    }
    out += '"';
    for (char c : field) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

void AppendFixed(std::string& out, double value, int decimals)
{
    decimals = std::max(decimals, 0);
    // The largest double has 309 digits before the point.
    std::string text(320 + static_cast<std::size_t>(decimals), '\0');
    auto [last, error] =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, decimals);
    if (error != std::errc())
        throw std::length_error("number too long for its buffer");
    std::string_view digits(text.data(), static_cast<std::size_t>(last - text.data()));
    // A tiny negative value rounds to "-0.000", which reads as a fault in a table.
    if (digits.starts_with('-') && digits.find_first_not_of("0.", 1) == std::string_view::npos) {
        digits.remove_prefix(1);
    }
    out += digits;
}

}  // namespace

std::string WriteCsv(const std::vector<Column>& axes, const std::vector<NamedPoint>& points)
{
    if (axes.size() < 2 || axes.size() > 3) {
        throw std::invalid_argument("a CSV file has two or three axes");
    }
    const std::string_view end = "\r\n";
    std::string out = "Name";
    for (const Column& axis : axes) {
        out += ',';
        AppendField(out, axis.name);
    }
    out += end;
    for (const NamedPoint& point : points) {
        AppendField(out, point.name);
        for (std::size_t i = 0; i < axes.size(); ++i) {
            out += ',';
            if (i < 2 || point.hasThird)
                AppendFixed(out, point.value[i], axes[i].decimals);
        }
        out += end;
    }
    return out;
}

}  // namespace velquor
