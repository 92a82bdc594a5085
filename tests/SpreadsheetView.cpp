/*
 * Plays a spreadsheet opening a CSV and checks what it shows against a list of points.
 * OpenAsSpreadsheet decodes the bytes, settles the separator, then splits the text character by
 * character into cells, each of which NumberOf tries to read as a number. TableOf turns points
 * into the rows expected, and IsTableOfPoints compares the two and reports the first difference it
 * meets. No state outlives a call.
 */
#include "tests/SpreadsheetView.h"

#include "velquor/files/Utf8.h"

#include <cmath>
#include <cstdlib>

namespace {

std::wstring Utf16Text(std::string_view bytes, bool littleEndian)
{
    std::wstring text;
    // Takes two bytes at a time; an odd byte at the end is dropped.
    for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
        const auto low = static_cast<unsigned char>(bytes[at + (littleEndian ? 0 : 1)]);
        const auto high = static_cast<unsigned char>(bytes[at + (littleEndian ? 1 : 0)]);
        text += static_cast<wchar_t>(high << 8 | low);
    }
    return text;
}

std::wstring Decoded(std::string_view csv, const SpreadsheetSettings& settings)
{
    if (csv.starts_with("\xEF\xBB\xBF"))
        return velquor::WidenUtf8(csv.substr(3));
    // The mark is cut off before decoding, and its first byte tells the order: FF first means the
    // low byte of each pair comes first.
    if (csv.starts_with("\xFF\xFE") || csv.starts_with("\xFE\xFF"))
        return Utf16Text(csv.substr(2), csv[0] == '\xFF');
    return settings.ansi(csv);
}

bool IsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// A sign, digits (in groups of three after the first where the grouping sign stands between
// them), and after the decimal sign more digits.
std::optional<double> NumberOf(const std::wstring& text, const SpreadsheetSettings& settings)
{
    std::size_t at = 0;
    std::string plain;
    if (at < text.size() && text[at] == L'-')
        plain += text[at++];
    std::size_t group = 0;  // digits since the last grouping sign
    bool grouped = false;
    const std::size_t integerStart = at;
    for (; at < text.size() && (IsDigit(text[at]) || text[at] == settings.grouping); ++at) {
        if (text[at] != settings.grouping) {
            plain += static_cast<char>(text[at]);
            ++group;
            continue;
        }
        // Only the first group may have fewer than three digits. With "." as the grouping sign,
        // "1.234.567" passes, while "1234.567" stops here with a group of four.
        if (group == 0 || group > 3 || (grouped && group != 3))
            return std::nullopt;
        grouped = true;
        group = 0;
    }
    // The last group has no sign after it, so it is checked here: "12.34" ends with a group of two
    // and is no number. Empty text and a lone "-" have no integer part and stop here too.
    if (at == integerStart || (grouped && group != 3))
        return std::nullopt;
    if (at < text.size() && text[at] == settings.decimalSign) {
        // Written as "." whatever the settings' sign is, because strtod expects that in the
        // default "C" locale.
        plain += '.';
        for (++at; at < text.size() && IsDigit(text[at]); ++at)
            plain += static_cast<char>(text[at]);
    }
    // Anything left over, such as a space or a second decimal sign, makes the whole cell text.
    if (at != text.size())
        return std::nullopt;
    return std::strtod(plain.c_str(), nullptr);
}

}  // namespace

SheetRows OpenAsSpreadsheet(std::string_view csv, const SpreadsheetSettings& settings)
{
    std::wstring text = Decoded(csv, settings);
    wchar_t separator = settings.listSeparator;
    // The whole line goes, its line end included, so it never becomes a row; when it is the only
    // line, no text is left.
    if (text.starts_with(L"sep=") && text.size() > 4) {
        separator = text[4];
        const std::size_t end = text.find(L'\n');
        text.erase(0, end == std::wstring::npos ? text.size() : end + 1);
    }
    SheetRows rows;
    std::vector<SheetCell> row;
    std::wstring field;
    bool quoted = false;
    auto endField = [&] {
        // Quotes are already gone here, so a quoted number counts as a number as well.
        row.push_back({field, NumberOf(field, settings)});
        field.clear();
    };
    for (std::size_t at = 0; at < text.size(); ++at) {
        const wchar_t c = text[at];
        // Within quotes, separators and line breaks belong to the cell, and a doubled quote stands
        // for one: "a""b" in quotes gives a"b.
        if (quoted) {
            if (c != L'"')
                field += c;
            else if (at + 1 < text.size() && text[at + 1] == L'"')
                field += text[++at];
            else
                quoted = false;
        } else if (c == L'"') {
            quoted = true;
        } else if (c == separator) {
            endField();
        } else if (c == L'\n') {
            // Lines may end in CR LF or LF alone; the CR has been gathered into the field by now
            // and must go before the cell is read as a number.
            if (field.ends_with(L'\r'))
                field.pop_back();
            endField();
            rows.push_back(std::move(row));
            // A moved-from vector has no promised content, so it is emptied before the next row.
            row.clear();
        } else {
            field += c;
        }
    }
    // Keeps a last line that has no line end; after a final line end both are empty and no extra
    // row appears.
    if (!field.empty() || !row.empty()) {
        endField();
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<SheetPoint> TableOf(const std::vector<velquor::NamedPoint>& points,
                                const std::function<std::wstring(std::string_view)>& text)
{
    std::vector<SheetPoint> table;
    for (const velquor::NamedPoint& point : points) {
        table.push_back({text(point.name), {point.value[0], point.value[1]}});
        // A point without a third value still gets a third column, expected empty, so all rows
        // have the same width.
        table.back().values.push_back(point.hasThird ? std::optional(point.value[2]) : std::nullopt);
    }
    return table;
}

testing::AssertionResult IsTableOfPoints(const SheetRows& rows, const std::vector<std::wstring>& header,
                                         const std::vector<SheetPoint>& points, double tolerance)
{
    auto shown = [](const std::vector<SheetCell>& row) {
        std::wstring cells;
        for (const SheetCell& cell : row)
            cells += L"[" + cell.text + L"]";
        return testing::PrintToString(cells);
    };
    if (rows.size() != points.size() + 1)
        return testing::AssertionFailure() << rows.size() << " rows for " << points.size() << " points";
    if (rows[0].size() != header.size())
        return testing::AssertionFailure() << "the header is " << shown(rows[0]);
    for (std::size_t column = 0; column < header.size(); ++column)
        if (rows[0][column].text != header[column])
            return testing::AssertionFailure() << "the header is " << shown(rows[0]);
    for (std::size_t i = 0; i < points.size(); ++i) {
        const std::vector<SheetCell>& row = rows[i + 1];
        const SheetPoint& point = points[i];
        // Failures count rows from 1 with the header as row 1, so point 0 is reported as row 2.
        if (row.size() != point.values.size() + 1 || row[0].text != point.name)
            return testing::AssertionFailure() << "row " << i + 2 << " is " << shown(row);
        for (std::size_t v = 0; v < point.values.size(); ++v) {
            const SheetCell& cell = row[v + 1];
            // An expected value needs a cell that reads as a number; an expected gap needs a cell
            // with no text at all.
            const bool same = point.values[v] ? cell.number && std::abs(*cell.number - *point.values[v]) <= tolerance
                                              : cell.text.empty();
            if (!same)
                return testing::AssertionFailure()
                       << "row " << i + 2 << ", column " << v + 2 << " is " << testing::PrintToString(cell.text)
                       << ", not " << (point.values[v] ? std::to_string(*point.values[v]) : "empty");
        }
    }
    return testing::AssertionSuccess();
}
