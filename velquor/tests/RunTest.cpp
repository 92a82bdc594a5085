#include "velquor/Run.h"

#include "velquor/files/ZipFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

namespace velquor {
namespace {

constexpr const char* Stereo70 = R"(model Test
first ETRS89
ellipsoid GRS80
coordinates geographic
second Stereo 70
ellipsoid Krassowsky 1940
coordinates oblique-stereographic
lat0 46
lon0 25
k0 0.99975
fe 500000
fn 500000
order N E
helmert second-to-first coordinate-frame
tx 2.3287
ty -147.0425
tz -92.0802
rx 0.3092483
ry -0.32482185
rz -0.49729934
ds 5.68906266
)";

// The same model with its two sides swapped: its first system is projected.
std::string Swapped()
{
    std::string text = Stereo70;
    auto move = [&](const char* from, const char* to) { text.replace(text.find(from), std::string(from).size(), to); };
    move("first ETRS89\nellipsoid GRS80\ncoordinates geographic\n", "");
    move("order N E\n", "order N E\nsecond ETRS89\nellipsoid GRS80\ncoordinates geographic\n");
    move("second Stereo 70", "first Stereo 70");
    move("second-to-first", "first-to-second");
    return text;
}

// Files in memory, and a record of everything the job says.
struct Machine {
    std::map<std::wstring, std::string> files;
    std::vector<std::pair<int, std::wstring>> notices;
    std::vector<std::wstring> complaints;
    std::vector<std::wstring> opened;
    bool writable = true;
    bool viewer = true;

    Io MakeIo()
    {
        return Io{
            .read = [this](const std::wstring& path) -> std::optional<std::string> {
                auto file = files.find(path);
                return file == files.end() ? std::nullopt : std::optional(file->second);
            },
            .write =
                [this](const std::wstring& path, std::string_view bytes) {
                    if (writable)
                        files[path] = std::string(bytes);
                    return writable;
                },
            // The files are Latin-1 here.
            .widen =
                [](std::string_view text) {
                    std::wstring wide;
                    for (char c : text)
                        wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
                    return wide;
                },
            .utf8 =
                [](std::wstring_view text) {
                    std::string utf8;
                    for (wchar_t c : text) {
                        if (c < 0x80) {
                            utf8 += static_cast<char>(c);
                        } else {
                            utf8 += static_cast<char>(0xC0 | (c >> 6));
                            utf8 += static_cast<char>(0x80 | (c & 0x3F));
                        }
                    }
                    return utf8;
                },
            .notify = [this](int number, const std::wstring& text) { notices.emplace_back(number, text); },
            .complain = [this](const std::wstring& text) { complaints.push_back(text); },
            .freshDrawing = [this](std::string_view bytes) -> std::optional<std::wstring> {
                if (!writable)
                    return std::nullopt;
                files[L"T:\\drawing.kmz"] = std::string(bytes);
                return L"T:\\drawing.kmz";
            },
            .open =
                [this](const std::wstring& path) {
                    opened.push_back(path);
                    return viewer;
                },
        };
    }

    int Run(const Request& request) { return velquor::Run(request, MakeIo()); }
};

Request ConvertRequest(bool reversed = false, int index = 1)
{
    return {.kind = RequestKind::ConvertFile,
            .modelFile = L"m.mtr",
            .modelIndex = index,
            .reversed = reversed,
            .input = L"in.coo",
            .output = L"out.csv",
            .window = 4660};
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(text.substr(at, end - at));
    return lines;
}

TEST(ProgressTest, EachFigureOnceRisingToAHundred)
{
    struct Case {
        std::size_t total;
        std::vector<int> expected;
    } cases[] = {
        {1, {100}},
        {3, {33, 66, 100}},
        {4, {25, 50, 75, 100}},
        {0, {100}},
    };
    for (const Case& c : cases) {
        Progress progress(c.total);
        std::vector<int> figures;
        for (std::size_t done = 1; done <= std::max<std::size_t>(c.total, 1); ++done)
            if (auto figure = progress.Step(done))
                figures.push_back(*figure);
        EXPECT_EQ(figures, c.expected) << c.total;
    }
    Progress many(1000);
    std::vector<int> figures;
    for (std::size_t done = 1; done <= 1000; ++done)
        if (auto figure = many.Step(done))
            figures.push_back(*figure);
    ASSERT_EQ(figures.size(), 101u);
    for (int i = 0; i <= 100; ++i)
        EXPECT_EQ(figures[static_cast<std::size_t>(i)], i);
}

TEST(ConvertFileTest, WritesTheCsvReportingProgressThenDone)
{
    struct Case {
        const char* name;
        bool reversed;
        const char* points;
        const char* header;
    } cases[] = {
        {"forward", false, "P1 46.1 25.1 100\nP2 46.2 25.2 110\nP3 45.9 24.9\nP4 46 25 0\n", "Name,N,E,H"},
        {"reversed", true, "A 510000 510000 50\nB 490000 490000 60\nC 500000 500000\nD 520000 480000 0\n",
         "Name,phi,lambda,h"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine machine;
        machine.files = {{L"m.mtr", Stereo70}, {L"in.coo", c.points}};
        EXPECT_EQ(machine.Run(ConvertRequest(c.reversed)), 0);
        using Notices = std::vector<std::pair<int, std::wstring>>;
        EXPECT_EQ(machine.notices, (Notices{{25, ProgressKeyword},
                                            {50, ProgressKeyword},
                                            {75, ProgressKeyword},
                                            {100, ProgressKeyword},
                                            {0, DoneKeyword}}));
        std::vector<std::string> lines = Lines(machine.files[L"out.csv"]);
        ASSERT_EQ(lines.size(), 5u);
        EXPECT_EQ(lines[0], c.header);
        EXPECT_EQ(lines[3].back(), ',') << "a point given without height is written without one";
        EXPECT_TRUE(machine.complaints.empty());
    }
}

TEST(ConvertFileTest, AForwardAndReversedRunGiveThePointsBack)
{
    Machine machine;
    machine.files = {{L"m.mtr", Stereo70}, {L"in.coo", "P1 46.123456789 25.987654321 123.456\n"}};
    ASSERT_EQ(machine.Run(ConvertRequest(false)), 0);
    std::string projected = Lines(machine.files[L"out.csv"])[1];
    machine.files[L"back.coo"] = projected;
    Request back = ConvertRequest(true);
    back.input = L"back.coo";
    back.output = L"back.csv";
    ASSERT_EQ(machine.Run(back), 0);
    // The grid is written to the millimetre, so the point comes back within a millimetre.
    double lat = 0, lon = 0, h = 0;
    ASSERT_EQ(std::sscanf(Lines(machine.files[L"back.csv"])[1].c_str(), "P1,%lf,%lf,%lf", &lat, &lon, &h), 3);
    EXPECT_NEAR(lat, 46.123456789, 1e-3 / 111e3);
    EXPECT_NEAR(lon, 25.987654321, 1e-3 / 77e3);
    EXPECT_NEAR(h, 123.456, 1e-3);
}

TEST(ConvertFileTest, AFailureIsOneErrorNoticeAndNoFile)
{
    struct Case {
        const char* name;
        std::optional<std::string> model;
        std::optional<std::string> points;
        int index;
        bool writable;
        Fault fault;
        const wchar_t* text;  // how the notice's text starts
    } cases[] = {
        {"no model file", std::nullopt, "P 46 25 0\n", 1, true, Fault::ModelUnreadable,
         L"m.mtr: the model file cannot be read."},
        {"broken model", "model X\nellipsoid Nowhere\n", "P 46 25 0\n", 1, true, Fault::ModelFormat,
         L"m.mtr, line 2: "},
        {"index beyond", Stereo70, "P 46 25 0\n", 2, true, Fault::NoSuchModel,
         L"m.mtr: model 2 asked for, but the file holds 1 model"},
        {"no coordinate file", Stereo70, std::nullopt, 1, true, Fault::InputUnreadable,
         L"in.coo: the coordinate file cannot be read."},
        {"broken line", Stereo70, "P1 46 25 0\n\nP3 46 x 0\n", 1, true, Fault::InputFormat, L"in.coo, line 3: "},
        {"point off the map", Stereo70, "P1 46 25 0\nNorth 95 25 0\n", 1, true, Fault::PointNotConverted,
         L"in.coo, line 2: the point North cannot be converted with this model."},
        {"not writable", Stereo70, "P 46 25 0\n", 1, false, Fault::OutputNotWritten,
         L"out.csv: the CSV file cannot be written."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine machine;
        machine.writable = c.writable;
        if (c.model)
            machine.files[L"m.mtr"] = *c.model;
        if (c.points)
            machine.files[L"in.coo"] = *c.points;
        EXPECT_EQ(machine.Run(ConvertRequest(false, c.index)), static_cast<int>(c.fault));
        ASSERT_FALSE(machine.notices.empty());
        auto [number, text] = machine.notices.back();
        EXPECT_EQ(number, static_cast<int>(c.fault));
        EXPECT_EQ(text.substr(0, std::wstring_view(c.text).size()), c.text) << testing::PrintToString(text);
        for (std::size_t i = 0; i + 1 < machine.notices.size(); ++i)
            EXPECT_EQ(machine.notices[i].second, ProgressKeyword);
        EXPECT_FALSE(machine.files.contains(L"out.csv"));
        EXPECT_TRUE(machine.complaints.empty());
    }
}

constexpr const char* Entities = "POINT Caf\xE9\n500000 500000 80\nLINE Road\n500000 500000\n501000 501000\n";

TEST(EntitiesTest, KmzHoldsTheEntitiesInTheFirstSystem)
{
    Machine machine;
    machine.files = {{L"m.mtr", Stereo70}, {L"C:\\P\\e.coo", Entities}};
    Request request{
        .kind = RequestKind::EntitiesToKmz, .modelFile = L"m.mtr", .input = L"C:\\P\\e.coo", .output = L"e.kmz"};
    ASSERT_EQ(machine.Run(request), 0);
    EXPECT_TRUE(machine.notices.empty());
    EXPECT_TRUE(machine.complaints.empty());
    EXPECT_TRUE(machine.opened.empty());
    std::optional<std::string> kml = ReadZipEntry(machine.files[L"e.kmz"], "doc.kml");
    ASSERT_TRUE(kml);
    EXPECT_NE(kml->find("<name>e.coo</name>"), std::string::npos) << *kml;
    EXPECT_NE(kml->find("<name>Caf\xC3\xA9</name>"), std::string::npos) << "names in UTF-8";
    EXPECT_NE(kml->find("<name>Road</name>"), std::string::npos);
    // The projection's origin lies, after the datum shift, within a few metres of 46 N 25 E.
    EXPECT_NE(kml->find("<coordinates>24.99"), std::string::npos) << *kml;
}

TEST(EntitiesTest, DrawingIsOpenedFromTheTemporaryFolder)
{
    for (bool viewer : {true, false}) {
        SCOPED_TRACE(viewer ? "a viewer" : "no viewer");
        Machine machine;
        machine.viewer = viewer;
        machine.files = {{L"m.mtr", Stereo70}, {L"e.coo", Entities}};
        Request request{.kind = RequestKind::EntitiesToEarth, .modelFile = L"m.mtr", .input = L"e.coo", .output = L""};
        EXPECT_EQ(machine.Run(request), viewer ? 0 : static_cast<int>(Fault::NoViewer));
        EXPECT_EQ(machine.opened, std::vector<std::wstring>{L"T:\\drawing.kmz"});
        EXPECT_TRUE(ReadZipEntry(machine.files[L"T:\\drawing.kmz"], "doc.kml")) << "the drawing is kept";
        EXPECT_EQ(machine.complaints.size(), viewer ? 0u : 1u);
    }
}

TEST(EntitiesTest, FailuresGoToTheConvertersOwnBox)
{
    struct Case {
        const char* name;
        std::string model;
        std::string entities;
        bool writable;
        RequestKind kind;
        Fault fault;
        const wchar_t* text;
    } cases[] = {
        {"first system projected", Swapped(), Entities, true, RequestKind::EntitiesToKmz, Fault::ModelNotGeographic,
         L"ERROR (9): m.mtr: the model's first"},
        {"broken entities", Stereo70, "POINT A\n1 2 3\nLINE B\n1 2\n", true, RequestKind::EntitiesToKmz,
         Fault::InputFormat, L"ERROR (6): e.coo, line "},
        {"not writable", Stereo70, Entities, false, RequestKind::EntitiesToKmz, Fault::OutputNotWritten,
         L"ERROR (8): e.kmz: the KMZ file cannot be written."},
        {"no drawing written", Stereo70, Entities, false, RequestKind::EntitiesToEarth, Fault::OutputNotWritten,
         L"ERROR (8): No KMZ file can be written in the temporary folder."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine machine;
        machine.writable = c.writable;
        machine.files = {{L"m.mtr", c.model}, {L"e.coo", c.entities}};
        bool named = c.kind == RequestKind::EntitiesToKmz;
        Request request{.kind = c.kind, .modelFile = L"m.mtr", .input = L"e.coo", .output = named ? L"e.kmz" : L""};
        EXPECT_EQ(machine.Run(request), static_cast<int>(c.fault));
        ASSERT_EQ(machine.complaints.size(), 1u);
        EXPECT_EQ(machine.complaints[0].substr(0, std::wstring_view(c.text).size()), c.text)
            << testing::PrintToString(machine.complaints[0]);
        EXPECT_TRUE(machine.notices.empty());
        EXPECT_EQ(machine.files.size(), 2u) << "no file written";
        EXPECT_TRUE(machine.opened.empty());
    }
}

}  // namespace
}  // namespace velquor
