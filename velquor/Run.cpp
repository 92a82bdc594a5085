#include "velquor/Run.h"

#include "velquor/PointConverter.h"

#include "velquor/files/CoordinateFile.h"
#include "velquor/files/CsvFile.h"
#include "velquor/files/EntitiesFile.h"
#include "velquor/files/KmlFile.h"
#include "velquor/files/ShownText.h"
#include "velquor/files/Utf8.h"
#include "velquor/files/ZipFile.h"
#include "velquor/geodesy/ModelText.h"

#include <algorithm>
#include <mutex>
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

// How the texts of an input file read: as UTF-8 when the whole file is valid UTF-8, else in
// the ANSI code page, as files that older editors saved are.
using Widen = std::function<std::wstring(std::string_view)>;

Widen WidenAs(bool utf8, const Io& io)
{
    return utf8 ? Widen(WidenUtf8) : io.widen;
}

// The items of an input file as `parse` reads them, or why it cannot be read or parsed;
// `utf8` says whether the file is UTF-8.
template <class Items, class Parse>
Outcome<Items> ReadItems(const std::wstring& path, const wchar_t* what, Parse parse, bool& utf8, const Io& io)
{
    Outcome<std::string> text = Read(path, Fault::InputUnreadable, what, io);
    if (auto* failure = std::get_if<Failure>(&text))
        return *failure;
    const std::string& bytes = std::get<std::string>(text);
    // A UTF-16 file's texts are read in UTF-8.
    utf8 = IsUtf16(FormOf(bytes)) || IsUtf8(bytes);
    auto parsed = parse(bytes);
    if (auto* error = std::get_if<FileError>(&parsed))
        return Failure{Fault::InputFormat, At(path, error->line, WidenAs(utf8, io)(error->problem))};
    return std::get<Items>(std::move(parsed));
}

// A model and its conversion.
struct Loaded {
    Model model;
    Conversion conversion;
};

// The model file's folder, with its separator; empty for the working folder.
std::wstring FolderOf(const std::wstring& path)
{
    const std::size_t folder = path.find_last_of(L"\\/:");
    return folder == std::wstring::npos ? std::wstring() : path.substr(0, folder + 1);
}

// A file the model names: absolute, or relative to the model file's folder. Its name reads as
// UTF-8 when it is, else in the ANSI code page.
std::wstring NamedPath(const std::wstring& modelFile, std::string_view written, const Io& io)
{
    const std::wstring name = WidenAs(IsUtf8(written), io)(written);
    const bool absolute = name.starts_with(L'/') || name.starts_with(L'\\') || (name.size() > 1 && name[1] == L':');
    return absolute ? name : FolderOf(modelFile) + name;
}

Outcome<Loaded> LoadModel(const Request& request, const Io& io)
{
    Outcome<std::string> text = Read(request.modelFile, Fault::ModelUnreadable, L"model file", io);
    if (auto* failure = std::get_if<Failure>(&text))
        return *failure;
    ProjDatabase database(io.projDatabase);
    if (database.Path().empty())
        return Failure{Fault::ModelUnreadable,
                       At(request.modelFile, 0, L"PROJ's database, proj.db, cannot be read beside the converter.")};
    auto selected = SelectModel(std::get<std::string>(text), request.modelIndex, database);
    if (auto* error = std::get_if<ModelError>(&selected))
        // Line 0: the file reads, but holds no model at that place.
        return Failure{error->line == 0 ? Fault::NoSuchModel : Fault::ModelFormat,
                       At(request.modelFile, error->line, io.widen(error->problem))};
    Model& model = std::get<Model>(selected);
    const std::wstring folder = FolderOf(request.modelFile);
    const ProjSetup setup{database.Path(), folder.empty() ? std::string(".") : io.utf8(folder)};
    // Only a file that opens goes to PROJ, so that one it cannot read is told apart from a
    // malformed one.
    auto find = [&](std::string_view written) -> std::optional<FoundFile> {
        const std::wstring path = NamedPath(request.modelFile, written, io);
        std::optional<InputFile> file = io.stream(path);
        if (!file)
            return std::nullopt;
        return FoundFile{io.utf8(path), std::move(file->read)};
    };
    auto made = Conversion::Make(model, setup, find);
    if (auto* error = std::get_if<OperationError>(&made))
        return Failure{error->unreadable ? Fault::ModelUnreadable : Fault::ModelFormat,
                       At(request.modelFile, error->line, WidenAs(IsUtf8(error->problem), io)(error->problem))};
    return Loaded{std::move(model), std::get<Conversion>(std::move(made))};
}

// A request whose output is one of its inputs, named by another path or not, would replace
// that input: it is refused before anything is read. An output that does not exist yet is
// no input.
std::optional<Failure> OverAnInput(const Request& request, const wchar_t* input, const Io& io)
{
    const std::optional<FileId> output = io.identify(request.output);
    if (!output)
        return std::nullopt;
    const std::pair<const std::wstring&, const wchar_t*> inputs[] = {{request.modelFile, L"the model file"},
                                                                     {request.input, input}};
    for (const auto& [path, what] : inputs)
        if (io.identify(path) == output)
            return Failure{Fault::OutputNotWritten,
                           At(request.output, 0, std::wstring(L"the output is one of the inputs: ") + what + L".")};
    return std::nullopt;
}

// The CSV is written in blocks of about this size.
constexpr std::size_t CsvBlock = std::size_t{1} << 20;

// Reads and converts a block's lines, up to the first that cannot be read or converted. Its
// locals are allocated once a block, so that a line allocates nothing.
void ConvertLines(Block& block, const PointLayout& layout, PointConverter& converter)
{
    block.csv.clear();
    block.lines = 0;
    block.faultLine.reset();
    block.unconverted = false;
    NamedPoint point{};
    BlockLines lines(block.text);
    while (std::optional<std::string_view> line = lines.Next()) {
        const int number = ++block.lines;
        LineRead read = ReadPointLine(*line, number, layout, point);
        if (read.kind == LineKind::Skipped)
            continue;
        if (read.kind == LineKind::Faulty) {
            block.faultLine = number;
            block.problem = std::move(read.error.problem);
            return;
        }
        if (std::optional<FileError> error = converter.Append(point, block.csv)) {
            block.faultLine = number;
            block.problem = std::move(error->problem);
            block.unconverted = true;
            return;
        }
    }
}

int ConvertFile(const Request& request, const Io& io)
{
    std::unique_ptr<OutputFile> output;
    // The part written so far goes before the error is told: the front end's box must not
    // find it still beside the target.
    auto fail = [&](const Failure& failure) {
        output.reset();
        io.notify(static_cast<int>(failure.fault), failure.text);
        return static_cast<int>(failure.fault);
    };
    if (std::optional<Failure> failure = OverAnInput(request, L"the coordinate file", io))
        return fail(*failure);
    Outcome<Loaded> loaded = LoadModel(request, io);
    if (auto* failure = std::get_if<Failure>(&loaded))
        return fail(*failure);
    Loaded& model = std::get<Loaded>(loaded);
    std::optional<InputFile> input = io.stream(request.input);
    if (!input)
        return fail({Fault::InputUnreadable, At(request.input, 0, L"the coordinate file cannot be read.")});
    // An output that cannot be made or written is reported only once the whole input has
    // been read, so that a fault of the input always comes first.
    output = io.create(request.output);
    std::string csv;
    csv.reserve(CsvBlock + 1024);
    bool nonAscii = false;
    auto flush = [&] {
        nonAscii = nonAscii || HasNonAscii(csv);
        if (output && !output->Append(csv))
            output.reset();
        csv.clear();
    };

    CoordinateReader points(std::move(input->read));
    // Known from the bytes as they were read: the input is read once, and to its end only
    // where the conversion stopped before it.
    auto readAsUtf8 = [&] { return IsUtf16(points.Form()) || points.Lines().ReadsAsUtf8(); };
    auto widen = [&] { return WidenAs(readAsUtf8(), io); };
    Progress progress(input->size);
    // Made at the first point, which tells the layout.
    std::optional<PointConverter> converter;
    // After it, a large file of bytes goes on in blocks, converted on several threads.
    bool inBlocks = false;
    while (!inBlocks && points.Next()) {
        if (!converter) {
            converter.emplace(std::move(model.conversion), model.model, request.reversed, DialectFor(io.signs),
                              points.Layout());
            converter->AppendHeader(csv);
        }
        if (std::optional<FileError> error = converter->Append(points.Point(), csv))
            return fail({Fault::PointNotConverted, At(request.input, error->line, widen()(error->problem))});
        if (csv.size() >= CsvBlock)
            flush();
        if (std::optional<int> percent = progress.Step(points.Consumed()))
            io.notify(*percent, ProgressKeyword);
        inBlocks = io.threads.count > 1 && input->size >= io.threads.from && !IsUtf16(points.Form());
    }
    if (inBlocks) {
        flush();
        LineReader& lines = points.Lines();
        const std::size_t size = BlockSize(io.threads, input->size);
        const PointLayout layout = points.Layout();
        int before = lines.Number();  // the lines before the block being written
        std::optional<Failure> failure;
        // PROJ's operations serve one thread at a time: a block takes one that is free, or a
        // new copy, and gives it back.
        std::mutex spareMutex;
        std::vector<PointConverter> spares;
        auto take = [&] {
            std::lock_guard lock(spareMutex);
            if (spares.empty())
                return converter->Copy();
            PointConverter taken = std::move(spares.back());
            spares.pop_back();
            return taken;
        };
        ConvertBlocks(
            io.threads,
            [&](Block& block) {
                if (!lines.NextBlock(block.text, size))
                    return false;
                block.end = lines.Consumed();
                return true;
            },
            [&](Block& block) {
                PointConverter mine = take();
                ConvertLines(block, layout, mine);
                std::lock_guard lock(spareMutex);
                spares.push_back(std::move(mine));
            },
            [&](Block& block) {
                if (block.faultLine) {
                    failure = Failure{block.unconverted ? Fault::PointNotConverted : Fault::InputFormat,
                                      At(request.input, before + *block.faultLine, widen()(block.problem))};
                    return false;
                }
                before += block.lines;
                csv.swap(block.csv);
                flush();
                if (std::optional<int> percent = progress.Step(block.end))
                    io.notify(*percent, ProgressKeyword);
                return true;
            });
        if (failure)
            return fail(*failure);
        if (lines.Unreadable())
            return fail({Fault::InputUnreadable, At(request.input, 0, L"the coordinate file cannot be read.")});
    } else {
        if (points.Unreadable())
            return fail({Fault::InputUnreadable, At(request.input, 0, L"the coordinate file cannot be read.")});
        if (const std::optional<FileError>& error = points.Error())
            return fail({Fault::InputFormat, At(request.input, error->line, widen()(error->problem))});
    }
    if (std::optional<int> percent = progress.Step(input->size))
        io.notify(*percent, ProgressKeyword);
    flush();
    // UTF-8 names beyond ASCII need the mark; an ASCII CSV reads alike in every code page.
    const std::string_view head = nonAscii && readAsUtf8() ? Utf8ByteOrderMark : std::string_view();
    if (!output || !output->Commit(head))
        return fail({Fault::OutputNotWritten, At(request.output, 0, L"the CSV file cannot be written.")});
    io.notify(0, DoneKeyword);
    return 0;
}

bool WriteWhole(const std::wstring& path, std::string_view bytes, const Io& io)
{
    std::unique_ptr<OutputFile> output = io.create(path);
    return output && output->Append(bytes) && output->Commit({});
}

// The entities, from the model's second system to its first, as a KMZ archive.
Outcome<std::string> Drawing(const Request& request, const Io& io)
{
    Outcome<Loaded> loaded = LoadModel(request, io);
    if (auto* failure = std::get_if<Failure>(&loaded))
        return *failure;
    const Model& model = std::get<Loaded>(loaded).model;
    Conversion& conversion = std::get<Loaded>(loaded).conversion;
    if (!FirstIsGeographic(model))
        return Failure{
            Fault::ModelNotGeographic,
            At(request.modelFile, 0, L"the model's first system is not geographic, so its entities cannot be drawn.")};
    bool utf8 = true;
    auto read = ReadItems<std::vector<Entity>>(request.input, L"entities file", ParseEntities, utf8, io);
    if (auto* failure = std::get_if<Failure>(&read))
        return *failure;
    auto& entities = std::get<std::vector<Entity>>(read);
    const Widen widen = WidenAs(utf8, io);

    for (Entity& entity : entities) {
        for (Point3& vertex : entity.vertices) {
            std::optional<Point3> converted = conversion.Reverse(vertex);
            if (!converted)
                return Failure{Fault::PointNotConverted, At(request.input, entity.line,
                                                            L"the entity " + widen(Shown(entity.name)) +
                                                                L" cannot be converted with this model.")};
            vertex = *converted;
        }
        if (!utf8)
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
    if (request.kind == RequestKind::EntitiesToKmz)
        if (std::optional<Failure> failure = OverAnInput(request, L"the entities file", io))
            return fail(*failure);
    Outcome<std::string> kmz = Drawing(request, io);
    if (auto* failure = std::get_if<Failure>(&kmz))
        return fail(*failure);
    const std::string& bytes = std::get<std::string>(kmz);
    if (request.kind == RequestKind::EntitiesToKmz) {
        if (!WriteWhole(request.output, bytes, io))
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

std::optional<int> Progress::Step(std::uint64_t done)
{
    if (done < next_ || last_ == 100)
        return std::nullopt;
    const int percent = total_ == 0 ? 100 : static_cast<int>(std::min(done, total_) * 100 / total_);
    if (percent == last_)
        return std::nullopt;
    last_ = percent;
    // The least count that gives the next figure.
    next_ = (static_cast<std::uint64_t>(percent + 1) * total_ + 99) / 100;
    return percent;
}

int Run(const Request& request, const Io& io)
{
    return request.kind == RequestKind::ConvertFile ? ConvertFile(request, io) : DrawEntities(request, io);
}

}  // namespace velquor
