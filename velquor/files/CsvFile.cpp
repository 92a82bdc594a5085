#include "velquor/files/CsvFile.h"

#include "velquor/files/TextFields.h"

#include <algorithm>
#include <stdexcept>

namespace velquor {

namespace {

// Looked for byte by byte: find_first_of calls memchr for each of them, and under Wine the
// C runtime DLL's memchr is a call that looks at one byte at a time.
bool NeedsQuotes(std::string_view field)
{
    return std::ranges::any_of(field, [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; });
}

void AppendField(std::string& out, std::string_view field)
{
    if (!NeedsQuotes(field)) {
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

}  // namespace

void AppendCsvHeader(std::string& out, const std::vector<Column>& axes)
{
    if (axes.size() < 2 || axes.size() > 3) {
        throw std::invalid_argument("a CSV file has two or three axes");
    }
    out += "Name";
    for (const Column& axis : axes) {
        out += ',';
        AppendField(out, axis.name);
    }
    out += "\r\n";
}

void AppendCsvPoint(std::string& out, const std::vector<Column>& axes, std::string_view name,
                    const std::array<double, 3>& value, bool hasThird)
{
    AppendField(out, name);
    for (std::size_t i = 0; i < axes.size(); ++i) {
        out += ',';
        if (i < 2 || hasThird)
            AppendFixed(out, value[i], axes[i].decimals);
    }
    out += "\r\n";
}

}  // namespace velquor
