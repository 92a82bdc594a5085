// Property: the reference converter's readers take any bytes without a crash or a read past
// them: model, coordinate and entities files, and zip archives; whatever a reader accepts
// keeps its line numbers within the text and in order, and the points of a coordinate file
// make a CSV in its dialect of a header and one line a point, with the columns the layout of
// its first lines has; whatever one refuses, it says in
// a short text with no control character, so that the window shows all of it; and a zip
// archive written from any content reads back as that content.
#include "velquor/files/CoordinateFile.h"
#include "velquor/files/CsvFile.h"
#include "velquor/files/EntitiesFile.h"
#include "velquor/files/KmlFile.h"
#include "velquor/files/ZipFile.h"
#include "velquor/geodesy/ModelText.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace {

template <class Items>
void CheckLines(const Items& items, std::string_view text)
{
    int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    int last = 0;
    for (const auto& item : items) {
        if (item.line <= last || item.line > lines)
            std::abort();
        last = item.line;
    }
}

// The fixed words of the longest problem, and two quoted fields of 40 bytes, each shown escaped.
void CheckProblem(std::string_view problem)
{
    if (problem.size() > 400 ||
        std::any_of(problem.begin(), problem.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
        std::abort();
}

using Points = std::variant<std::vector<velquor::NamedPoint>, velquor::FileError>;

Points ReadPoints(std::string_view text, std::size_t block)
{
    velquor::CoordinateReader reader(velquor::TextSource(text, block), block);
    std::vector<velquor::NamedPoint> points;
    while (reader.Next())
        points.push_back(reader.Point());
    if (reader.Error())
        return *reader.Error();
    return points;
}

bool Same(const Points& a, const Points& b)
{
    if (a.index() != b.index())
        return false;
    if (auto* error = std::get_if<velquor::FileError>(&a))
        return error->line == std::get<velquor::FileError>(b).line &&
               error->problem == std::get<velquor::FileError>(b).problem;
    const auto& x = std::get<0>(a);
    const auto& y = std::get<0>(b);
    return std::equal(x.begin(), x.end(), y.begin(), y.end(), [](const auto& p, const auto& q) {
        return p.name == q.name && p.line == q.line && p.hasThird == q.hasThird && p.value == q.value &&
               p.extra == q.extra;
    });
}

// The CSV of the points in the dialect that the file's first point tells, every point with as
// many columns after its values as the layout of the first lines has.
void CheckCsv(const std::vector<velquor::NamedPoint>& points, std::string_view text)
{
    velquor::CoordinateReader reader(velquor::TextSource(text, text.size() + 1));
    reader.Next();
    const velquor::CsvDialect dialect = velquor::DialectOf(reader.Form(), reader.DecimalComma());
    const std::vector<std::string>& extra = reader.Layout().extraNames;
    const std::vector<velquor::Column> axes = {{"N", 3}, {"E", 3}, {"H", 3}};
    std::string csv;
    velquor::AppendCsvHeader(csv, axes, dialect, extra);
    for (const velquor::NamedPoint& point : points) {
        if (point.extra.size() != extra.size())
            std::abort();
        velquor::AppendCsvPoint(csv, axes, point.name, point.value, point.hasThird, dialect, point.extra);
    }
    std::size_t lines = 0;
    for (std::size_t at = 0; (at = csv.find("\r\n", at)) != std::string::npos; at += 2)
        ++lines;
    if (lines != points.size() + 1)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);

    // Read whole and in small blocks, a coordinate file gives the same points or fault.
    auto points = ReadPoints(text, text.size() + 1);
    if (auto* parsed = std::get_if<std::vector<velquor::NamedPoint>>(&points)) {
        CheckLines(*parsed, text);
        CheckCsv(*parsed, text);
    } else {
        CheckProblem(std::get<velquor::FileError>(points).problem);
    }
    if (!Same(points, ReadPoints(text, size % 7 + 1)))
        std::abort();
    auto entities = velquor::ParseEntities(text);
    if (auto* parsed = std::get_if<std::vector<velquor::Entity>>(&entities)) {
        CheckLines(*parsed, text);
        velquor::WriteKml("fuzz", *parsed);
    } else {
        CheckProblem(std::get<velquor::FileError>(entities).problem);
    }
    // One database for every input: opening it is the slow part.
    static velquor::ProjDatabase database("");
    auto models = velquor::ParseModels(text, database);
    if (auto* error = std::get_if<velquor::ModelError>(&models))
        CheckProblem(error->problem);

    velquor::ReadZipEntry(text, "doc.kml");
    if (velquor::ReadZipEntry(velquor::ZipSingleFile("doc.kml", text), "doc.kml") != text)
        std::abort();
    return 0;
}
