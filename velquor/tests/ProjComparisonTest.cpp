// The converter's results against PROJ's own programs, cct and cs2cs, on Debian's grids: the
// same points converted through a model file and by the same transformation written for PROJ,
// both ways, and the refusals of grids that are missing or malformed and of points outside one.

#include "velquor/Run.h"
#include "velquor/tests/StdThreads.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace velquor {
namespace {

namespace fs = std::filesystem;

const fs::path Grids = VELQUOR_PROJ_GRIDS;
const std::string CctProgram = VELQUOR_CCT;
const std::string Cs2csProgram = VELQUOR_CS2CS;

std::string Grid(const char* name)
{
    return (Grids / name).string();
}

// The paths and texts here are ASCII, each character its own byte.
std::wstring Wide(std::string_view text)
{
    return {text.begin(), text.end()};
}

std::string Narrow(std::wstring_view text)
{
    std::string narrow;
    for (wchar_t c : text)
        narrow += static_cast<char>(c);
    return narrow;
}

std::optional<std::string> ReadFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(file), {});
}

void WriteFile(const fs::path& path, std::string_view bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A new folder, gone after it.
class Folder {
public:
    Folder()
        : path_(fs::temp_directory_path() / ("velquor-proj-" + std::to_string(getpid()) + "-" + std::to_string(++made)))
    {
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~Folder() { fs::remove_all(path_); }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    fs::path At(const std::string& name) const { return path_ / name; }

private:
    static inline int made = 0;
    fs::path path_;
};

// The converter's files on disk, as the program has them, and what it reports.
struct Disk {
    std::vector<std::pair<int, std::wstring>> notices;
    Threads threads;

    // Written beside its target, renamed over it when whole, removed otherwise.
    // The CSV appears whole, at its commit, with its head before its bytes, or never.
    class Output : public OutputFile {
    public:
        explicit Output(fs::path target) : target_(std::move(target)) {}
        bool Append(std::string_view bytes) override
        {
            bytes_ += bytes;
            return true;
        }
        bool Commit(std::string_view head) override
        {
            std::ofstream file(target_, std::ios::binary);
            file << head << bytes_;
            return static_cast<bool>(file.flush());
        }

    private:
        fs::path target_;
        std::string bytes_;
    };

    Io MakeIo()
    {
        return Io{
            .read = [](const std::wstring& path) { return ReadFile(Narrow(path)); },
            .stream = [](const std::wstring& path) -> std::optional<InputFile> {
                std::error_code error;
                std::uintmax_t size = fs::file_size(Narrow(path), error);
                auto file = std::make_shared<std::ifstream>(Narrow(path), std::ios::binary);
                if (error || !*file)
                    return std::nullopt;
                return InputFile{size, [file](char* buffer, std::size_t wanted) -> std::optional<std::size_t> {
                                     file->read(buffer, static_cast<std::streamsize>(wanted));
                                     if (file->bad())
                                         return std::nullopt;
                                     return static_cast<std::size_t>(file->gcount());
                                 }};
            },
            .identify = [](const std::wstring& path) -> std::optional<FileId> {
                struct stat status {};
                if (stat(Narrow(path).c_str(), &status) != 0)
                    return std::nullopt;
                return FileId{static_cast<std::uint32_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
            },
            .create = [](const std::wstring& path) -> std::unique_ptr<OutputFile> {
                return std::make_unique<Output>(Narrow(path));
            },
            .widen = Wide,
            .utf8 = Narrow,
            .notify = [this](int number, const std::wstring& text) { notices.emplace_back(number, text); },
            .complain = [](const std::wstring& text) { ADD_FAILURE() << "complained: " << Narrow(text); },
            .freshDrawing = [](std::string_view) -> std::optional<std::wstring> { return std::nullopt; },
            .open = [](const std::wstring&) { return false; },
            .threads = threads,
            .signs = {},
        };
    }

    std::string LastNotice() const { return notices.empty() ? "no notice" : Narrow(notices.back().second); }
};

using Coordinates = std::array<double, 3>;

// Numbers from a fixed seed, the same on every machine (std::mt19937's are; its distributions'
// are not).
class Draw {
public:
    explicit Draw(std::uint32_t seed) : engine_(seed) {}
    double operator()(double from, double to) { return from + (to - from) * (engine_() / 4294967296.0); }

private:
    std::mt19937 engine_;
};

// The bytes at `at` as a number stored in the given byte order.
template <class T>
T Number(std::string_view bytes, std::size_t at, bool bigEndian)
{
    char raw[sizeof(T)];
    std::memcpy(raw, bytes.data() + at, sizeof raw);
    if (bigEndian != (std::endian::native == std::endian::big))
        std::reverse(std::begin(raw), std::end(raw));
    T value;
    std::memcpy(&value, raw, sizeof value);
    return value;
}

// A grid's nodes, in degrees north and east, and which of them hold a value: rows from the
// south, each from the west.
struct GridNodes {
    double south, west, latStep, lonStep;
    int rows, columns;
    std::vector<bool> value;

    bool Has(int row, int column) const { return value[static_cast<std::size_t>(row * columns + column)]; }

    // A point a cell or more inside the edge, whose four nodes around it hold values: so that
    // a shift of less than a cell keeps it inside too.
    bool Covers(double lat, double lon) const
    {
        int row = static_cast<int>(std::floor((lat - south) / latStep));
        int column = static_cast<int>(std::floor((lon - west) / lonStep));
        if (row < 1 || row > rows - 3 || column < 1 || column > columns - 3)
            return false;
        return Has(row, column) && Has(row + 1, column) && Has(row, column + 1) && Has(row + 1, column + 1);
    }
};

// The first grid of an NTv2 file (whose longitudes count positive to the west, its nodes from
// the east): a node holds a value where its shifts are finite and its accuracies not negative.
GridNodes ReadNtv2(const std::string& path)
{
    std::string bytes = ReadFile(path).value_or("");
    constexpr std::size_t Header = 11 * 16;
    EXPECT_GE(bytes.size(), 2 * Header) << path;
    if (bytes.size() < 2 * Header)
        return {};
    bool big = Number<std::int32_t>(bytes, 8, false) != 11;
    EXPECT_EQ(bytes.substr(56, 7), "SECONDS") << path;
    auto field = [&](int record) { return Number<double>(bytes, Header + 16 * record + 8, big) / 3600; };
    double south = field(4), north = field(5), east = -field(6), west = -field(7);
    double latStep = field(8), lonStep = field(9);
    int rows = static_cast<int>(std::lround((north - south) / latStep)) + 1;
    int columns = static_cast<int>(std::lround((east - west) / lonStep)) + 1;
    std::int32_t count = Number<std::int32_t>(bytes, Header + 16 * 10 + 8, big);
    EXPECT_EQ(count, rows * columns) << path;
    EXPECT_GE(bytes.size(), 2 * Header + 16 * static_cast<std::size_t>(count)) << path;
    GridNodes nodes{south, west, latStep, lonStep, rows, columns, {}};
    if (count != rows * columns || bytes.size() < 2 * Header + 16 * static_cast<std::size_t>(count))
        return {};
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            std::size_t at = 2 * Header + 16 * static_cast<std::size_t>(row * columns + (columns - 1 - column));
            float lat = Number<float>(bytes, at, big), lon = Number<float>(bytes, at + 4, big);
            float latError = Number<float>(bytes, at + 8, big), lonError = Number<float>(bytes, at + 12, big);
            nodes.value.push_back(std::isfinite(lat) && std::isfinite(lon) && latError >= 0 && lonError >= 0);
        }
    return nodes;
}

// A GTX file: a big-endian header of the south-west node, the steps and the counts, then the
// rows of values from the south; -88.8888 is a node without a value.
GridNodes ReadGtx(const std::string& path)
{
    std::string bytes = ReadFile(path).value_or("");
    EXPECT_GE(bytes.size(), 40u) << path;
    if (bytes.size() < 40)
        return {};
    GridNodes nodes{Number<double>(bytes, 0, true),
                    Number<double>(bytes, 8, true),
                    Number<double>(bytes, 16, true),
                    Number<double>(bytes, 24, true),
                    Number<std::int32_t>(bytes, 32, true),
                    Number<std::int32_t>(bytes, 36, true),
                    {}};
    std::size_t count = static_cast<std::size_t>(nodes.rows) * static_cast<std::size_t>(nodes.columns);
    EXPECT_EQ(bytes.size(), 40 + 4 * count) << path;
    if (bytes.size() != 40 + 4 * count)
        return {};
    for (std::size_t node = 0; node < count; ++node) {
        float value = Number<float>(bytes, 40 + 4 * node, true);
        nodes.value.push_back(std::isfinite(value) && std::fabs(value + 88.8888f) > 1e-3f);
    }
    return nodes;
}

// `count` random points in the box, each taken only if `keep` says so; heights in metres.
template <class Keep>
std::vector<Coordinates> RandomPoints(std::uint32_t seed, int count, std::array<double, 4> box,
                                      std::array<double, 2> heights, Keep keep)
{
    Draw draw(seed);
    std::vector<Coordinates> points;
    for (int tries = 0; static_cast<int>(points.size()) < count && tries < 100 * count; ++tries) {
        Coordinates point{draw(box[0], box[1]), draw(box[2], box[3]), draw(heights[0], heights[1])};
        if (keep(point))
            points.push_back(point);
    }
    EXPECT_EQ(static_cast<int>(points.size()), count) << "too few points where the grid holds values";
    return points;
}

// Latitude and longitude in a box: south, north, west, east.
std::vector<Coordinates> InBox(std::uint32_t seed, std::array<double, 4> box, std::array<double, 2> heights)
{
    return RandomPoints(seed, 200, box, heights, [](const Coordinates&) { return true; });
}

// Points where the grid holds values.
std::vector<Coordinates> InGrid(std::uint32_t seed, const GridNodes& nodes)
{
    std::array<double, 4> box{nodes.south, nodes.south + (nodes.rows - 1) * nodes.latStep, nodes.west,
                              nodes.west + (nodes.columns - 1) * nodes.lonStep};
    return RandomPoints(seed, 200, box, {-50, 2000},
                        [&](const Coordinates& point) { return nodes.Covers(point[0], point[1]); });
}

// A point's line, as both programs read it: degrees to 1e-10 (10 micrometres), metres to 0.1 mm.
std::string Line(const Coordinates& point, bool geographic)
{
    char line[128];
    std::snprintf(line, sizeof line, geographic ? "%.10f %.10f %.4f" : "%.4f %.4f %.4f", point[0], point[1], point[2]);
    return line;
}

std::vector<std::string> Lines(const std::vector<Coordinates>& points, bool geographic)
{
    std::vector<std::string> lines;
    for (const Coordinates& point : points)
        lines.push_back(Line(point, geographic));
    return lines;
}

// The first three numbers of each line; a line without them gives NaNs.
std::vector<Coordinates> ReadNumbers(const std::string& text, char separator, bool afterName)
{
    std::vector<Coordinates> points;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::replace(line.begin(), line.end(), separator, ' ');
        std::istringstream fields(line);
        if (afterName) {
            std::string name;
            fields >> name;
        }
        Coordinates point;
        for (double& value : point)
            if (!(fields >> value))
                value = std::nan("");
        points.push_back(point);
    }
    return points;
}

// What PROJ's program gives for the points: `command` reads them from a file and writes one line
// each.
std::vector<Coordinates> Proj(const std::string& command, const Folder& folder, const std::vector<std::string>& lines)
{
    std::string points;
    for (const std::string& line : lines)
        points += line + "\n";
    WriteFile(folder.At("proj-in.txt"), points);
    std::string shell =
        command + " '" + folder.At("proj-in.txt").string() + "' > '" + folder.At("proj-out.txt").string() + "'";
    EXPECT_EQ(std::system(shell.c_str()), 0) << shell;
    std::vector<Coordinates> results = ReadNumbers(ReadFile(folder.At("proj-out.txt")).value_or(""), '\t', false);
    EXPECT_EQ(results.size(), lines.size()) << shell;
    return results;
}

// PROJ's commands for a transformation, from the first system to the second and back.
struct Reference {
    std::string forward;
    std::string reverse;
};

Reference ByCct(const std::string& pipeline)
{
    return {CctProgram + " -d 12 " + pipeline, CctProgram + " -I -d 12 " + pipeline};
}

Reference ByCs2cs(const char* first, const char* second)
{
    return {Cs2csProgram + " -d 12 " + first + " " + second, Cs2csProgram + " -d 12 " + second + " " + first};
}

// Latitude and longitude in degrees, heights in metres, between radians and degrees for the
// grid shifts' steps.
std::string Geographic(const std::string& steps)
{
    return "+proj=pipeline +step +proj=axisswap +order=2,1 +step +proj=unitconvert +xy_in=deg +xy_out=rad " + steps +
           " +step +proj=unitconvert +xy_in=rad +xy_out=deg +step +proj=axisswap +order=2,1";
}

// From latitude and longitude in degrees to the grid coordinates the steps give, east first.
std::string Projected(const std::string& steps)
{
    return "+proj=pipeline +step +proj=axisswap +order=2,1 +step +proj=unitconvert +xy_in=deg +xy_out=rad " + steps;
}

// "Convert file" of the folder's m.mtr and in.coo to out.csv.
Request ConvertRequest(const Folder& folder, bool reversed)
{
    return {.kind = RequestKind::ConvertFile,
            .modelFile = Wide(folder.At("m.mtr").string()),
            .modelIndex = 1,
            .reversed = reversed,
            .input = Wide(folder.At("in.coo").string()),
            .output = Wide(folder.At("out.csv").string()),
            .window = 4660};
}

// The converter's points for the lines, named P1, P2, … in a coordinate file; nullopt when it
// fails. `csv` gets the CSV's bytes.
std::optional<std::vector<Coordinates>> Converted(const Folder& folder, const std::vector<std::string>& lines,
                                                  bool reversed, const Threads& threads, std::string& csv)
{
    std::string points;
    for (std::size_t i = 0; i < lines.size(); ++i)
        points += "P" + std::to_string(i + 1) + " " + lines[i] + "\n";
    WriteFile(folder.At("in.coo"), points);
    fs::remove(folder.At("out.csv"));
    Disk disk;
    disk.threads = threads;
    int code = Run(ConvertRequest(folder, reversed), disk.MakeIo());
    EXPECT_EQ(code, 0) << disk.LastNotice();
    if (code != 0)
        return std::nullopt;
    csv = ReadFile(folder.At("out.csv")).value_or("");
    std::vector<Coordinates> converted = ReadNumbers(csv.substr(std::min(csv.size(), csv.find('\n') + 1)), ',', true);
    EXPECT_EQ(converted.size(), lines.size());
    return converted;
}

// How far the converter's point lies from PROJ's, in millimetres, on the ground (latitude and
// longitude by the radii of curvature of GRS80) and in height, beyond the CSV's own rounding:
// each coordinate's difference counts by what it exceeds half a unit of the last decimal the
// CSV writes of it (9 for degrees, 3 for metres), so that a point PROJ gives a hair's breadth
// beside a rounding's edge is not off by the rounding alone.
std::pair<double, double> Apart(const Coordinates& converted, const Coordinates& proj, bool geographic)
{
    auto beyond = [](double difference, double half) { return std::max(std::fabs(difference) - half, 0.0); };
    constexpr double HalfMillimetre = 0.0005, HalfDecimal = 0.5e-9;
    double height = beyond(converted[2] - proj[2], HalfMillimetre) * 1000;
    if (!geographic)
        return {
            std::hypot(beyond(converted[0] - proj[0], HalfMillimetre), beyond(converted[1] - proj[1], HalfMillimetre)) *
                1000,
            height};
    constexpr double A = 6378137, E2 = 0.00669438002290, Radian = 3.14159265358979323846 / 180;
    double s = std::sin(proj[0] * Radian), w = std::sqrt(1 - E2 * s * s);
    double north = beyond(converted[0] - proj[0], HalfDecimal) * Radian * A * (1 - E2) / (w * w * w);
    double east = beyond(converted[1] - proj[1], HalfDecimal) * Radian * A / w * std::cos(proj[0] * Radian);
    return {std::hypot(north, east) * 1000, height};
}

struct Comparison {
    const char* name;
    std::string model;
    Reference proj;
    bool firstGeographic;
    bool secondGeographic;
    std::vector<Coordinates> first;  // points of the first system
    double millimetres = 0.5;
    // Grids copied beside the model file: the file's name in Debian's folder, and its path
    // relative to the model file.
    std::vector<std::pair<const char*, const char*>> beside = {};
};

// The largest differences between the converter's and PROJ's results for the points.
void ExpectClose(const std::vector<Coordinates>& converted, const std::vector<Coordinates>& proj,
                 const std::vector<std::string>& given, bool geographic, double millimetres)
{
    ASSERT_EQ(converted.size(), proj.size());
    std::size_t worstGround = 0, worstHeight = 0;
    double ground = 0, height = 0;
    for (std::size_t i = 0; i < converted.size(); ++i) {
        auto [g, h] = Apart(converted[i], proj[i], geographic);
        // A NaN is no number PROJ or the converter should give: it counts as far off.
        if (!(g <= ground)) {
            ground = std::isnan(g) ? INFINITY : g;
            worstGround = i;
        }
        if (!(h <= height)) {
            height = std::isnan(h) ? INFINITY : h;
            worstHeight = i;
        }
    }
    // A nanometre more: the decimal rounding of binary numbers.
    double allowed = millimetres + 1e-6;
    auto show = [&](std::size_t i) {
        std::ostringstream text;
        text.precision(12);
        text << "P" << i + 1 << " " << given[i] << ": converter " << converted[i][0] << " " << converted[i][1] << " "
             << converted[i][2] << ", PROJ " << proj[i][0] << " " << proj[i][1] << " " << proj[i][2];
        return text.str();
    };
    EXPECT_LE(ground, allowed) << show(worstGround);
    EXPECT_LE(height, allowed) << show(worstHeight);
}

// The converter's results as PROJ's: forward for the random points, reversed for PROJ's results
// of them; on one thread and on four alike.
void ExpectAsProj(const Comparison& c)
{
    SCOPED_TRACE(c.name);
    Folder folder;
    WriteFile(folder.At("m.mtr"), c.model);
    for (auto [grid, path] : c.beside) {
        fs::create_directories(folder.At(path).parent_path());
        fs::copy_file(Grids / grid, folder.At(path));
    }
    ASSERT_FALSE(c.first.empty());
    std::vector<std::string> firstLines = Lines(c.first, c.firstGeographic);
    std::vector<Coordinates> second = Proj(c.proj.forward, folder, firstLines);
    std::vector<std::string> secondLines = Lines(second, c.secondGeographic);
    std::vector<Coordinates> back = Proj(c.proj.reverse, folder, secondLines);
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "reversed" : "forward");
        const std::vector<std::string>& given = reversed ? secondLines : firstLines;
        std::string csv, threaded;
        auto converted = Converted(folder, given, reversed, {}, csv);
        if (!converted)
            continue;
        ExpectClose(*converted, reversed ? back : second, given, reversed ? c.firstGeographic : c.secondGeographic,
                    c.millimetres);
        // Blocks of a few lines each, taken by four threads.
        ASSERT_TRUE(Converted(folder, given, reversed, StdThreads(4, 512, 0), threaded));
        EXPECT_TRUE(threaded == csv) << "the CSV on four threads differs from the one on one";
    }
}

constexpr std::uint32_t Seed = 40;

// A system's lines: its side and name, its ellipsoid, then the lines that follow.
std::string System(const char* side, const char* name, const char* ellipsoid, const std::string& more = "")
{
    return std::string(side) + " " + name + "\nellipsoid " + ellipsoid + "\n" + more;
}

std::string GeographicSystem(const char* side, const char* name, const char* ellipsoid, const std::string& more = "")
{
    return System(side, name, ellipsoid, "coordinates geographic\n" + more);
}

std::string TransverseMercator(const char* side, const char* name, const char* ellipsoid, double lon0, double k0,
                               double fe, const char* order, const std::string& more = "")
{
    std::ostringstream lines;
    lines.precision(17);
    lines << "coordinates transverse-mercator\nlat0 0\nlon0 " << lon0 << "\nk0 " << k0 << "\nfe " << fe
          << "\nfn 0\norder " << order << "\n"
          << more;
    return System(side, name, ellipsoid, lines.str());
}

std::string Tmerc(double lon0, double k0, double fe, const char* ellps)
{
    std::ostringstream step;
    step.precision(17);
    step << "+step +proj=tmerc +lat_0=0 +lon_0=" << lon0 << " +k=" << k0 << " +x_0=" << fe
         << " +y_0=0 +ellps=" << ellps;
    return step.str();
}

// A model from a datum's geographic system to another's by an NTv2 grid.
Comparison ByGrid(const char* name, const char* from, const char* fromEllipsoid, const char* to,
                  const char* toEllipsoid, const char* grid)
{
    return {name,
            std::string("model ") + name + "\n" + GeographicSystem("first", from, fromEllipsoid) +
                GeographicSystem("second", to, toEllipsoid) + "grid " + Grid(grid) + "\n",
            ByCct(Geographic("+step +proj=hgridshift +grids=" + Grid(grid))),
            true,
            true,
            InGrid(Seed, ReadNtv2(Grid(grid)))};
}

TEST(ProjComparisonTest, NationalGridsBothWaysAsCct)
{
    Comparison relative = ByGrid("DHDN - ETRS89, BETA2007", "DHDN", "Bessel 1841", "ETRS89", "GRS80", "BETA2007.gsb");
    relative.name = "the grid by a path relative to the model file, with blanks in it";
    relative.model.replace(relative.model.find("grid "), std::string::npos, "grid grids of Germany/BETA 2007.gsb\n");
    relative.beside = {{"BETA2007.gsb", "grids of Germany/BETA 2007.gsb"}};
    const Comparison cases[] = {
        ByGrid("DHDN - ETRS89, BETA2007", "DHDN", "Bessel 1841", "ETRS89", "GRS80", "BETA2007.gsb"),
        ByGrid("NTF - RGF93", "NTF", "Clarke 1880 (IGN)", "RGF93", "GRS 1980", "ntf_r93.gsb"),
        ByGrid("NZGD49 - NZGD2000", "NZGD49", "International 1924", "NZGD2000", "GRS 1980", "nzgd2kgrid0005.gsb"),
        ByGrid("CH1903 - ETRS89, CHENYX06", "CH1903", "Bessel 1841", "ETRS89", "GRS80", "CHENYX06_etrs.gsb"),
        relative,
    };
    for (const Comparison& c : cases)
        ExpectAsProj(c);
}

TEST(ProjComparisonTest, TransverseMercatorBothWaysAsCct)
{
    const char* utm = "model ETRS89 - ETRS89 / UTM\n";
    const Comparison cases[] = {
        {"ETRS89 / UTM zone 34N (EPSG:25834), in the zone",
         utm + GeographicSystem("first", "ETRS89", "GRS80") +
             TransverseMercator("second", "UTM 34N", "GRS80", 21, 0.9996, 500000, "E N") + "helmert none\n",
         ByCct(Projected(Tmerc(21, 0.9996, 500000, "GRS80"))), true, false, InBox(Seed, {0, 84, 18, 24}, {-50, 3000})},
        {"ETRS89 / UTM zone 35N (EPSG:25835), in the zone",
         utm + GeographicSystem("first", "ETRS89", "GRS80") +
             TransverseMercator("second", "UTM 35N", "GRS80", 27, 0.9996, 500000, "E N") + "helmert none\n",
         ByCct(Projected(Tmerc(27, 0.9996, 500000, "GRS80"))), true, false, InBox(Seed, {0, 84, 24, 30}, {-50, 3000})},
        {"DHDN / 3-degree Gauss-Kruger zone 3 (EPSG:31467), northing first",
         "model DHDN - Gauss-Kruger zone 3\n" + GeographicSystem("first", "DHDN", "Bessel 1841") +
             TransverseMercator("second", "Gauss-Kruger zone 3", "Bessel 1841", 9, 1, 3500000, "N E") +
             "helmert none\n",
         ByCct(Projected(Tmerc(9, 1, 3500000, "bessel") + " +step +proj=axisswap +order=2,1")), true, false,
         InBox(Seed, {47.3, 55, 7.5, 10.5}, {-50, 3000})},
    };
    for (const Comparison& c : cases)
        ExpectAsProj(c);
}

TEST(ProjComparisonTest, TransverseMercatorToAMillimetre3900KilometresFromItsMeridian)
{
    // Grid points 3,900 km east and west of the central meridian, from the equator north.
    std::string pipeline = Projected(Tmerc(21, 0.9996, 500000, "GRS80"));
    std::vector<std::string> far;
    for (double easting : {500000 + 3900000.0, 500000 - 3900000.0})
        for (double northing : {0.0, 1000000.0, 3000000.0, 5000000.0})
            far.push_back(Line({easting, northing, 100}, false));
    Folder folder;
    std::vector<Coordinates> first = Proj(ByCct(pipeline).reverse, folder, far);
    ExpectAsProj({"ETRS89 / UTM zone 34N, 3,900 km from its meridian",
                  "model ETRS89 - ETRS89 / UTM zone 34N\n" + GeographicSystem("first", "ETRS89", "GRS80") +
                      TransverseMercator("second", "UTM 34N", "GRS80", 21, 0.9996, 500000, "E N") + "helmert none\n",
                  ByCct(pipeline), true, false, first, 1.0});
}

TEST(ProjComparisonTest, HeightsAboveTheGeoidAsCct)
{
    GridNodes egm96 = ReadGtx(Grid("egm96_15.gtx"));
    std::string geoid = "geoid " + Grid("egm96_15.gtx") + "\n";
    auto points = [&](std::uint32_t seed) {
        std::array<double, 4> box{egm96.south, egm96.south + (egm96.rows - 1) * egm96.latStep, egm96.west,
                                  egm96.west + (egm96.columns - 1) * egm96.lonStep};
        return RandomPoints(seed, 200, box, {-400, 5000},
                            [&](const Coordinates& p) { return egm96.Covers(p[0], p[1]); });
    };
    const Comparison cases[] = {
        // h = H + N
        {"heights above EGM96 to ellipsoidal ones",
         "model EGM96 heights - WGS 84\n" + GeographicSystem("first", "WGS 84 with EGM96 heights", "WGS 84", geoid) +
             GeographicSystem("second", "WGS 84", "WGS 84") + "helmert none\n",
         ByCct(Geographic("+step +proj=vgridshift +grids=" + Grid("egm96_15.gtx") + " +multiplier=1")), true, true,
         points(Seed)},
        // H = h - N, on a projected system
        {"ellipsoidal heights to a grid's heights above EGM96",
         "model ETRS89 - UTM 35N with EGM96 heights\n" + GeographicSystem("first", "ETRS89", "GRS80") +
             TransverseMercator("second", "UTM 35N, EGM96 heights", "GRS80", 27, 0.9996, 500000, "E N", geoid) +
             "helmert none\n",
         ByCct(Projected("+step +proj=vgridshift +grids=" + Grid("egm96_15.gtx") + " " +
                         Tmerc(27, 0.9996, 500000, "GRS80"))),
         true, false,
         RandomPoints(Seed, 200, {0, 84, 24, 30}, {-50, 3000},
                      [&](const Coordinates& p) { return egm96.Covers(p[0], p[1]); })},
    };
    for (const Comparison& c : cases)
        ExpectAsProj(c);
}

TEST(ProjComparisonTest, ModelsByEpsgCodesAsCs2cs)
{
    const Comparison cases[] = {
        {"ETRS89 to ETRS89 / UTM zone 35N",
         "model EPSG:4258 - EPSG:25835\nfirst ETRS89\ncrs EPSG:4258\nsecond ETRS89 / UTM zone 35N\ncrs EPSG:25835\n",
         ByCs2cs("EPSG:4258", "EPSG:25835"), true, false, InBox(Seed, {35, 71, 24.5, 29.5}, {-50, 3000})},
        // EPSG:15948, DHDN to ETRS89 (8), Germany onshore, 0.9 m: by BETA2007.gsb, beside the model.
        {"DHDN to ETRS89 by the grid beside the model",
         "model EPSG:4314 - EPSG:4258\nfirst DHDN\ncrs EPSG:4314\nsecond ETRS89\ncrs EPSG:4258\n",
         ByCs2cs("EPSG:4314", "EPSG:4258"),
         true,
         true,
         InBox(Seed, {49.2, 53, 7.5, 12}, {-50, 2000}),
         0.5,
         {{"BETA2007.gsb", "BETA2007.gsb"}}},
        // EPSG:15994, Pulkovo 1942(58) to ETRS89 (4), Romania onshore and offshore, 3 m.
        {"ETRS89 to Stereo 70",
         "model EPSG:4258 - EPSG:3844\nfirst ETRS89\ncrs EPSG:4258\nsecond Pulkovo 1942(58) / Stereo70\ncrs "
         "EPSG:3844\n",
         ByCs2cs("EPSG:4258", "EPSG:3844"), true, false, InBox(Seed, {44, 48, 21, 29}, {-50, 2500})},
    };
    for (const Comparison& c : cases)
        ExpectAsProj(c);
}

TEST(ProjComparisonTest, TheSampleModelAsCct)
{
    // The pipeline goes from the sample's second system to its first: its reverse is the model's
    // forward.
    std::string pipeline;
    std::istringstream lines(ReadFile(VELQUOR_STEREO70_PIPELINE).value_or(""));
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] != '#')
            pipeline += line + " ";
    ASSERT_NE(pipeline.find("+proj=sterea"), std::string::npos);
    Reference reversed = ByCct(pipeline);
    ExpectAsProj({"the sample model, EPSG:15994",
                  ReadFile(fs::path(VELQUOR_SAMPLE_DIR) / "_Models" / "ETRS89 (phi,lambda,h) - Stereo '70 (N,E,H).mtr")
                      .value_or(""),
                  {reversed.reverse, reversed.forward},
                  true,
                  false,
                  InBox(Seed, {43.6, 48.1, 20.5, 29.6}, {-50, 2500})});
}

// A copy of a grid file with its bytes changed.
std::string Changed(const char* grid, const std::function<void(std::string&)>& change)
{
    std::string bytes = ReadFile(Grid(grid)).value_or("");
    change(bytes);
    return bytes;
}

TEST(ProjComparisonTest, GridsMissingOrMalformedAndPointsOutsideAreRefused)
{
    // The grid on line 8, a geoid on line 5.
    auto byGrid = [](const std::string& grid) {
        return "model DHDN - ETRS89\n" + GeographicSystem("first", "DHDN", "Bessel 1841") +
               GeographicSystem("second", "ETRS89", "GRS80") + "grid " + grid + "\n";
    };
    auto byGeoid = [](const std::string& geoid) {
        return "model EGM96 heights - WGS 84\n" +
               GeographicSystem("first", "WGS 84 with EGM96 heights", "WGS 84", "geoid " + geoid + "\n") +
               GeographicSystem("second", "WGS 84", "WGS 84") + "helmert none\n";
    };
    std::string ntf = "model NTF - RGF93\n" + GeographicSystem("first", "NTF", "Clarke 1880 (IGN)") +
                      GeographicSystem("second", "RGF93", "GRS 1980") + "grid " + Grid("ntf_r93.gsb") + "\n";
    std::string inGermany = "P1 50 10 100\n";
    std::string beside = "P1 50 10 100\nP2 45 10 100\nP3 51 11 100\n";  // P2 south of the grid
    std::string gtx(40, '\0');
    struct Case {
        const char* name;
        std::string model;
        std::string points;
        bool reversed;
        Fault fault;
        std::vector<std::string> said;                                // in the notice's text
        std::vector<std::pair<std::string, std::string>> files = {};  // beside the model: name, bytes
    } cases[] = {
        {"a grid that is not there", byGrid("missing.gsb"), inGermany, false, Fault::ModelUnreadable, {"missing.gsb"}},
        {"a geoid that is not there",
         byGeoid("nowhere/egm.gtx"),
         inGermany,
         false,
         Fault::ModelUnreadable,
         {"nowhere/egm.gtx"}},
        {"a grid of text",
         byGrid("bad.gsb"),
         inGermany,
         false,
         Fault::ModelFormat,
         {"line 8", "bad.gsb"},
         {{"bad.gsb", "This is no grid.\n"}}},
        {"a grid whose count of nodes is not its rows and columns'",
         byGrid("bad.gsb"),
         inGermany,
         false,
         Fault::ModelFormat,
         {"line 8", "bad.gsb"},
         {{"bad.gsb", Changed("BETA2007.gsb", [](std::string& b) { b[176 + 16 * 10 + 9] ^= 0x40; })}}},
        // Its first half is whole: P1 lies there, P2 in the half it lacks.
        {"a grid cut short of its nodes",
         byGrid("bad.gsb"),
         "P1 48 10 100\nP2 54.5 10 100\n",
         false,
         Fault::ModelFormat,
         {"line 8", "bad.gsb"},
         {{"bad.gsb", Changed("BETA2007.gsb", [](std::string& b) { b.resize(b.size() / 2); })}}},
        {"a geoid of a header alone",
         byGeoid("bad.gtx"),
         inGermany,
         false,
         Fault::ModelFormat,
         {"line 5", "bad.gtx"},
         {{"bad.gtx", gtx}}},
        {"a point outside the grid", byGrid(Grid("BETA2007.gsb")), beside, false, Fault::PointNotConverted, {"line 2"}},
        {"a point outside the grid, reversed",
         byGrid(Grid("BETA2007.gsb")),
         beside,
         true,
         Fault::PointNotConverted,
         {"line 2"}},
        {"a point of Spain by the grid of France",
         ntf,
         "P1 48 2 100\nP2 40.4 -3.7 600\n",
         false,
         Fault::PointNotConverted,
         {"line 2"}},
        // No operation of a stated accuracy: PROJ's would be a ballpark one.
        {"two systems by EPSG codes that PROJ knows no transformation between",
         "model EPSG:4267 - EPSG:4314\nfirst NAD27\ncrs EPSG:4267\nsecond DHDN\ncrs EPSG:4314\n",
         inGermany,
         false,
         Fault::ModelFormat,
         {"EPSG:4267", "EPSG:4314"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        WriteFile(folder.At("m.mtr"), c.model);
        WriteFile(folder.At("in.coo"), c.points);
        for (const auto& [name, bytes] : c.files)
            WriteFile(folder.At(name), bytes);
        Disk disk;
        EXPECT_EQ(velquor::Run(ConvertRequest(folder, c.reversed), disk.MakeIo()), static_cast<int>(c.fault))
            << disk.LastNotice();
        ASSERT_FALSE(disk.notices.empty());
        EXPECT_EQ(disk.notices.back().first, static_cast<int>(c.fault));
        for (const std::string& part : c.said)
            EXPECT_NE(disk.LastNotice().find(part), std::string::npos) << disk.LastNotice() << " lacks " << part;
        EXPECT_FALSE(fs::exists(folder.At("out.csv"))) << "nothing is written";
        EXPECT_FALSE(fs::exists(folder.At("out.csv.part")));
    }
}

}  // namespace
}  // namespace velquor
