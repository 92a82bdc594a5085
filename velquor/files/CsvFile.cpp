#include "velquor/files/CsvFile.h"

#include "velquor/files/NumberText.h"

#include <algorithm>
#include <stdexcept>

namespace velquor {

namespace {

// Looked for byte by byte: find_first_of calls memchr for each of them, and under Wine the
// C runtime DLL's memchr is a call that looks at one byte at a time.
bool NeedsQuotes(std::string_view field, char separator)
{
    return std::ranges::any_of(field, [=](char c) { return c == separator || c == '"' || c == '\r' || c == '\n'; });
}

void AppendField(std::string& out, std::string_view field, char separator)
{
    if (!NeedsQuotes(field, separator)) {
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

CsvDialect DialectFor(const RegionalSigns& signs)
{
    const std::wstring& separator = signs.listSeparator;
    const std::wstring& decimal = signs.decimalSign;
    if ((separator != L"," && separator != L";") || (decimal != L"." && decimal != L",") || separator == decimal)
        return {};
    return {static_cast<char>(separator[0]), static_cast<char>(decimal[0])};
}

bool HasNonAscii(std::string_view bytes)
{
    // Or-ed together rather than searched, so that the loop is a vector loop.
    unsigned char all = 0;
    for (char c : bytes)
        all |= static_cast<unsigned char>(c);
    return all & 0x80;
}

void AppendCsvHeader(std::string& out, const std::vector<Column>& axes, CsvDialect dialect,
                     std::span<const std::string> extra)
{
    if (axes.size() < 2 || axes.size() > 3) {
        throw std::invalid_argument("a CSV file has two or three axes");
    }
    out += "Name";
    for (const Column& axis : axes) {
        out += dialect.separator;
        AppendField(out, axis.name, dialect.separator);
    }
    for (const std::string& field : extra) {
        out += dialect.separator;
        AppendField(out, field, dialect.separator);
    }
    out += "\r\n";
}

void AppendCsvPoint(std::string& out, const std::vector<Column>& axes, std::string_view name,
                    const std::array<double, 3>& value, bool hasThird, CsvDialect dialect,
                    std::span<const std::string> extra)
{
    AppendField(out, name, dialect.separator);
    for (std::size_t i = 0; i < axes.size(); ++i) {
        out += dialect.separator;
        if (i < 2 || hasThird) {
            AppendFixed(out, value[i], axes[i].decimals, dialect.decimal);
        }
    }
    for (const std::string& field : extra) {
        out += dialect.separator;
        AppendField(out, field, dialect.separator);
    }
    out += "\r\n";
}

}  // namespace velquor
