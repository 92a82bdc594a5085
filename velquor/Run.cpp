#include "velquor/Run.h"

#include "velquor/files/CoordinateFile.h"
#include "velquor/files/CsvFile.h"
#include "velquor/files/EntitiesFile.h"
#include "velquor/files/KmlFile.h"
#include "velquor/files/ZipFile.h"
#include "velquor/geodesy/ModelText.h"

#include <variant>
#include <vector>

namespace velquor {

namespace {

struct Failure {
    Fault fault;
    std::wstring text;
};

template <class T>
using Outcome = std::variant<T, Failure>;

// "file, line n: problem", or "file: problem" for the file as a whole.
std::wstring At(const std::wstring& file, int line, const std::wstring& problem)
{
    return file + (line > 0 ? L", line " + std::to_wstring(line) : std::wstring()) + L": " + problem;
}

Outcome<std::string> Read(const std::wstring& path, Fault fault, const wchar_t* what, const Io& io)
{
    std::optional<std::string> bytes = io.read(path);
    if (!bytes)
        return Failure{fault, At(path, 0, std::wstring(L"the ") + what + L" cannot be read.")};
    return *bytes;
}

// The items of an input file as `parse` reads them, or why it cannot be read or parsed.
template <class Items, class Parse>
Outcome<Items> ReadItems(const std::wstring& path, const wchar_t* what, Parse parse, const Io& io)
{
    Outcome<std::string> text = Read(path, Fault::InputUnreadable, what, io);
    if (auto* failure = std::get_if<Failure>(&text))
        return *failure;
    auto parsed = parse(std::get<std::string>(text));
    if (auto* error = std::get_if<FileError>(&parsed))
        return Failure{Fault::InputFormat, At(path, error->line, io.widen(error->problem))};
    return std::get<Items>(std::move(parsed));
}

Outcome<Model> LoadModel(const Request& request, const Io& io)
{
    Outcome<std::string> text = Read(request.modelFile, Fault::ModelUnreadable, L"model file", io);
    if (auto* failure = std::get_if<Failure>(&text))
        return *failure;
    auto selected = SelectModel(std::get<std::string>(text), request.modelIndex);
    if (auto* error = std::get_if<ModelError>(&selected))
        // Line 0: the file reads, but holds no model at that place.
        return Failure{error->line == 0 ? Fault::NoSuchModel : Fault::ModelFormat,
                       At(request.modelFile, error->line, io.widen(error->problem))};
    return std::get<Model>(std::move(selected));
}

Outcome<std::string> ConvertPoints(const Request& request, const Model& model, const Io& io)
{
    auto read = ReadItems<std::vector<NamedPoint>>(request.input, L"coordinate file", ParseCoordinates, io);
    if (auto* failure = std::get_if<Failure>(&read))
        return *failure;
    auto& points = std::get<std::vector<NamedPoint>>(read);

    Progress progress(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        NamedPoint& point = points[i];
        std::optional<Point3> converted = request.reversed ? Reverse(model, point.value) : Forward(model, point.value);
        if (!converted)
            return Failure{Fault::PointNotConverted,
                           At(request.input, point.line,
                              L"the point " + io.widen(point.name) + L" cannot be converted with this model.")};
        point.value = *converted;
        if (std::optional<int> percent = progress.Step(i + 1))
            io.notify(*percent, ProgressKeyword);
    }
    std::vector<Column> columns;
    for (const Axis& axis : request.reversed ? FirstAxes(model) : SecondAxes(model))
        columns.push_back({axis.name, axis.decimals});
    return WriteCsv(columns, points);
}

int ConvertFile(const Request& request, const Io& io)
{
    auto fail = [&](const Failure& failure) {
        io.notify(static_cast<int>(failure.fault), failure.text);
        return static_cast<int>(failure.fault);
    };
    Outcome<Model> model = LoadModel(request, io);
    if (auto* failure = std::get_if<Failure>(&model))
        return fail(*failure);
    Outcome<std::string> csv = ConvertPoints(request, std::get<Model>(model), io);
    if (auto* failure = std::get_if<Failure>(&csv))
        return fail(*failure);
    if (!io.write(request.output, std::get<std::string>(csv)))
        return fail({Fault::OutputNotWritten, At(request.output, 0, L"the CSV file cannot be written.")});
    io.notify(0, DoneKeyword);
    return 0;
}

// The entities, from the model's second system to its first, as a KMZ archive.
Outcome<std::string> Drawing(const Request& request, const Io& io)
{
    Outcome<Model> loaded = LoadModel(request, io);
    if (auto* failure = std::get_if<Failure>(&loaded))
        return *failure;
    const Model& model = std::get<Model>(loaded);
    if (!FirstIsGeographic(model))
        return Failure{
            Fault::ModelNotGeographic,
            At(request.modelFile, 0, L"the model's first system is not geographic, so its entities cannot be drawn.")};
    auto read = ReadItems<std::vector<Entity>>(request.input, L"entities file", ParseEntities, io);
    if (auto* failure = std::get_if<Failure>(&read))
        return *failure;
    auto& entities = std::get<std::vector<Entity>>(read);

    for (Entity& entity : entities) {
        for (Point3& vertex : entity.vertices) {
            std::optional<Point3> converted = Reverse(model, vertex);
            if (!converted)
                return Failure{Fault::PointNotConverted,
                               At(request.input, entity.line,
                                  L"the entity " + io.widen(entity.name) + L" cannot be converted with this model.")};
            vertex = *converted;
        }
        entity.name = io.utf8(io.widen(entity.name));
    }
    std::wstring_view name = request.input;
    if (std::size_t folder = name.find_last_of(L"\\/:"); folder != std::wstring_view::npos)
        name.remove_prefix(folder + 1);
    return ZipSingleFile("doc.kml", WriteKml(io.utf8(name), entities));
}

int DrawEntities(const Request& request, const Io& io)
{
    // The box says the error's number, as the front end's box says a notice's.
    auto fail = [&](const Failure& failure) {
        io.complain(L"ERROR (" + std::to_wstring(static_cast<int>(failure.fault)) + L"): " + failure.text);
        return static_cast<int>(failure.fault);
    };
    Outcome<std::string> kmz = Drawing(request, io);
    if (auto* failure = std::get_if<Failure>(&kmz))
        return fail(*failure);
    const std::string& bytes = std::get<std::string>(kmz);
    if (request.kind == RequestKind::EntitiesToKmz) {
        if (!io.write(request.output, bytes))
            return fail({Fault::OutputNotWritten, At(request.output, 0, L"the KMZ file cannot be written.")});
        return 0;
    }
    std::optional<std::wstring> path = io.freshDrawing(bytes);
    if (!path)
        return fail({Fault::OutputNotWritten, L"No KMZ file can be written in the temporary folder."});
    if (!io.open(*path))
        return fail({Fault::NoViewer,
                     At(*path, 0, L"no program is registered to open KMZ files; the drawing is kept in this file.")});
    return 0;
}

}  // namespace

std::optional<int> Progress::Step(std::size_t done)
{
    int percent = total_ == 0 ? 100 : static_cast<int>(done * 100 / total_);
    if (percent == last_)
        return std::nullopt;
    last_ = percent;
    return percent;
}

int Run(const Request& request, const Io& io)
{
    return request.kind == RequestKind::ConvertFile ? ConvertFile(request, io) : DrawEntities(request, io);
}

}  // namespace velquor
