#include "velquor/Run.h"

#include "velquor/files/Utf8.h"
#include "velquor/files/ZipFile.h"
#include "velquor/files/tests/ReadPoints.h"
#include "velquor/files/tests/TextForms.h"
#include "velquor/tests/StdThreads.h"
#include "tests/SpreadsheetView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <numeric>
#include <sstream>

#ifndef _WIN32
#include <unistd.h>
#endif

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
    // The shift parameters stay as they are, and only the direction word changes with the sides:
    // they still lead from Stereo 70 to ETRS89, which is now from the first system to the second.
    std::string text = Stereo70;
    // Replaces the first occurrence only, and the searched text must be there: find would
    // otherwise give npos, and replace throws std::out_of_range for that position. A change to the
    // wording of Stereo70 therefore has to be followed in these calls.
    auto move = [&](const char* from, const char* to) { text.replace(text.find(from), std::string(from).size(), to); };
    move("first ETRS89\nellipsoid GRS80\ncoordinates geographic\n", "");
    move("order N E\n", "order N E\nsecond ETRS89\nellipsoid GRS80\ncoordinates geographic\n");
    move("second Stereo 70", "first Stereo 70");
    move("second-to-first", "first-to-second");
    return text;
}

// The letters of code page 1250 that Latin-1 has elsewhere or not at all.
constexpr std::pair<unsigned char, wchar_t> CodePage1250[] = {
    {0xE3, L'\u0103'}, {0xBA, L'\u015F'}, {0xFE, L'\u0163'}, {0xC3, L'\u0102'}, {0xAA, L'\u015E'},  // ă ş ţ Ă Ş
};

// Text in code page 1250, the Romanian letters of it at least.
std::wstring CodePage1250Text(std::string_view text)
{
    std::wstring wide;
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        auto letter = std::find_if(std::begin(CodePage1250), std::end(CodePage1250),
                                   [&](const auto& pair) { return pair.first == byte; });
        // é and the other letters as in Latin-1.
        wide += letter == std::end(CodePage1250) ? static_cast<wchar_t>(byte) : letter->second;
    }
    return wide;
}

// Text in code page 1252, whose letters here are Latin-1's.
std::wstring CodePage1252Text(std::string_view text)
{
    std::wstring wide;
    for (char c : text)
        wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return wide;
}

// Files in memory, and a record of everything the job says.
struct Machine {
    std::map<std::wstring, std::string> files;
    // Paths that name another file's: in other letters, through "..", a short name or a link.
    std::map<std::wstring, std::wstring> sameAs;
    std::vector<std::pair<int, std::wstring>> notices;
    std::vector<std::wstring> complaints;
    std::vector<std::wstring> opened;
    bool writable = true;
    bool viewer = true;
    bool failAtCommit = false;
    std::size_t block = 4096;  // what a read of a streamed file gives at most
    Threads threads;           // one, unless a test gives more
    RegionalSigns signs;       // English, unless a test gives others
    // A streamed file's source fails after this many bytes.
    std::size_t unreadableAfter = std::string::npos;
    // Lets a test prove that a request was refused before any input was streamed: the count is
    // then still 0.
    int streamed = 0;  // files opened to be read in blocks
    int outputsOpen = 0;
    // The number of outputs alive when the latest notice was sent. Since each notice overwrites
    // it, after a run it speaks of the final one: 0 means the output object was destroyed before
    // the outcome was announced.
    int outputsOpenAtLastNotice = 0;

    // An output file appears whole, at its commit, or never.
    class Output : public OutputFile {
    public:
        Output(Machine& machine, std::wstring path) : machine_(machine), path_(std::move(path))
        {
            ++machine_.outputsOpen;
        }
        ~Output() override { --machine_.outputsOpen; }
        bool Append(std::string_view bytes) override
        {
            bytes_ += bytes;
            return true;
        }
        bool Commit(std::string_view head) override
        {
            if (machine_.failAtCommit)
                return false;
            machine_.files[path_] = std::string(head) + bytes_;
            return true;
        }

    private:
        Machine& machine_;
        std::wstring path_;
        std::string bytes_;
    };

    Io MakeIo()
    {
        return Io{
            .read = [this](const std::wstring& path) -> std::optional<std::string> {
                auto file = files.find(path);
                return file == files.end() ? std::nullopt : std::optional(file->second);
            },
            .stream = [this](const std::wstring& path) -> std::optional<InputFile> {
                auto file = files.find(path);
                if (file == files.end())
                    return std::nullopt;
                ++streamed;
                ByteSource source = TextSource(file->second, block);
                if (unreadableAfter != std::string::npos)
                    source = [source, left = unreadableAfter](char* buffer,
                                                              std::size_t size) mutable -> std::optional<std::size_t> {
                        if (left == 0)
                            return std::nullopt;
                        std::optional<std::size_t> read = source(buffer, std::min(size, left));
                        left -= read.value_or(0);
                        return read;
                    };
                return InputFile{file->second.size(), source};
            },
            .identify = [this](const std::wstring& path) -> std::optional<FileId> {
                auto same = sameAs.find(path);
                const std::wstring& file = same == sameAs.end() ? path : same->second;
                if (!files.contains(file))
                    return std::nullopt;
                return FileId{7, std::hash<std::wstring>()(file)};
            },
            .create = [this](const std::wstring& path) -> std::unique_ptr<OutputFile> {
                if (!writable)
                    return nullptr;
                return std::make_unique<Output>(*this, path);
            },
            // The ANSI code page is 1250 here.
            .widen = CodePage1250Text,
            .utf8 =
                [](std::wstring_view text) {
                    std::string utf8;
                    for (wchar_t c : text) {
                        if (c < 0x80) {
                            utf8 += static_cast<char>(c);
                        } else {  // two bytes, enough for the letters here
                            utf8 += static_cast<char>(0xC0 | (c >> 6));
                            utf8 += static_cast<char>(0x80 | (c & 0x3F));
                        }
                    }
                    return utf8;
                },
            .notify =
                [this](int number, const std::wstring& text) {
                    notices.emplace_back(number, text);
                    outputsOpenAtLastNotice = outputsOpen;
                },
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
            .threads = threads,
            .signs = signs,
        };
    }

    // Builds a new Io for each call, so switches changed between two runs take effect in the
    // second. The files, notices and counts of the first run are kept, and a second run must be
    // judged by the last notice or by its own output path.
    int Run(const Request& request) { return velquor::Run(request, MakeIo()); }
};

// The paths are the ones the tests put into files: the model as m.mtr, the points as in.coo and
// the result as out.csv. The index counts from 1, so 2 asks for a second model and fails with a
// file that holds one.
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

// Splits at CR LF only and drops whatever follows the last one: "a\r\nb\r\nc" gives a and b. A
// check of the number of lines thus also proves that the last line of the CSV is ended, and that
// its line ends are CR LF.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    // The search starts again two characters after the found position, past both the CR and the
    // LF; an empty line between two line ends comes out as an empty string.
    for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(text.substr(at, end - at));
    return lines;
}

// Checks Progress by itself, apart from any conversion: Step gives a figure only when it differs
// from the one before, and nothing otherwise.
TEST(ProgressTest, EachFigureOnceRisingToAHundred)
{
    // The figures are rounded down: with a total of 3, the steps give 33, 66 and 100. A total of 0
    // must not divide by zero, and gives 100 at its single step.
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
        // Goes through at least one step, so that a total of 0 is tried too.
        for (std::size_t done = 1; done <= std::max<std::size_t>(c.total, 1); ++done)
            if (auto figure = progress.Step(done))
                figures.push_back(*figure);
        EXPECT_EQ(figures, c.expected) << c.total;
    }
    // With more steps than figures, steps 1 to 9 all come to 0, which is given once; step 10 gives
    // 1, and step 1000 gives 100. That makes 101 figures from 0 to 100, one more than a total of
    // 100 would give.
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
        // Lines of one length, so that each is a quarter of the bytes the progress follows.
        {"forward", false, "P1 46.1 25.1 100\nP2 46.2 25.2 110\nP3 45.9 24.9    \nP4 46.0 25.0 0.0\n", "Name,N,E,H"},
        {"reversed", true, "A 510000 510000 50\nB 490000 490000 60\nC 500000 500000   \nD 520000 480000 0 \n",
         "Name,phi,lambda,h"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine machine;
        machine.files = {{L"m.mtr", Stereo70}, {L"in.coo", c.points}};
        EXPECT_EQ(machine.Run(ConvertRequest(c.reversed)), 0);
        using Notices = std::vector<std::pair<int, std::wstring>>;
        // Compares the whole list, so an extra, repeated or reordered notice fails too. The
        // forward lines are 17 bytes each of 68, so each adds exactly 25; the reversed ones are 19
        // bytes of 76. The spaces at the ends of some lines are there to keep these lengths equal.
        EXPECT_EQ(machine.notices, (Notices{{25, ProgressKeyword},
                                            {50, ProgressKeyword},
                                            {75, ProgressKeyword},
                                            {100, ProgressKeyword},
                                            {0, DoneKeyword}}));
        std::vector<std::string> lines = Lines(machine.files[L"out.csv"]);
        // A header and four points. This is an ASSERT because the checks below index into the
        // lines.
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
    // Index 1 is the first point, after the header. The line goes into the next run without its
    // line end, as a coordinate file of one line with commas between its fields.
    std::string projected = Lines(machine.files[L"out.csv"])[1];
    machine.files[L"back.coo"] = projected;
    Request back = ConvertRequest(true);
    back.input = L"back.coo";
    back.output = L"back.csv";
    ASSERT_EQ(machine.Run(back), 0);
    // The grid is written to the millimetre, so the point comes back within a millimetre.
    double lat = 0, lon = 0, h = 0;
    // All three numbers must be read, and the name must be P1 followed by a comma, or sscanf gives
    // fewer than 3.
    ASSERT_EQ(std::sscanf(Lines(machine.files[L"back.csv"])[1].c_str(), "P1,%lf,%lf,%lf", &lat, &lon, &h), 3);
    // A degree of latitude is about 111 km, and a degree of longitude at 46 N about 77 km. A
    // millimetre is therefore about 9e-9 degrees in latitude and 1.3e-8 in longitude, and the two
    // tolerances differ for that reason.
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
        {"UTF-16 without a byte order mark", Stereo70, Utf16("Nume\tN\tE\r\nP\t46\t25\r\n", true, false), 1, true,
         Fault::InputFormat, L"in.coo, line 1: the file is UTF-16 without a byte order mark"},
        {"decimal signs mixed", Stereo70, "P1;46,1;25,1\nP2;46,1;25.1\n", 1, true, Fault::InputFormat,
         L"in.coo, line 2: '25.1' has a decimal point in a line of decimal commas"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine machine;
        machine.writable = c.writable;
        if (c.model)
            machine.files[L"m.mtr"] = *c.model;
        if (c.points)
            machine.files[L"in.coo"] = *c.points;
        // The exit code and the number of the last notice are the same fault, so a caller may rely
        // on either.
        EXPECT_EQ(machine.Run(ConvertRequest(false, c.index)), static_cast<int>(c.fault));
        ASSERT_FALSE(machine.notices.empty());
        auto [number, text] = machine.notices.back();
        EXPECT_EQ(number, static_cast<int>(c.fault));
        // Only the start is compared, since some cases give just the file and line and leave the
        // rest of the wording to the parser's own tests.
        EXPECT_EQ(text.substr(0, std::wstring_view(c.text).size()), c.text) << testing::PrintToString(text);
        // Whatever came before the error must be progress; a second error, or a done notice before
        // it, fails here. The bound is written as i + 1 < size so that it can't wrap around.
        for (std::size_t i = 0; i + 1 < machine.notices.size(); ++i)
            EXPECT_EQ(machine.notices[i].second, ProgressKeyword);
        EXPECT_FALSE(machine.files.contains(L"out.csv"));
        // The output has to be given up before the error is announced, so that whoever gets the
        // notice finds no file still being held.
        EXPECT_EQ(machine.outputsOpenAtLastNotice, 0);
        EXPECT_TRUE(machine.complaints.empty());
    }
}

// Binary mode keeps CR LF as two bytes on any platform, which a comparison byte for byte needs. A
// file that can't be opened marks the test as failed and gives an empty string: EXPECT is used
// because ASSERT can't return from a function with a result.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file) << path;
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// The sample's CSV, as the converter wrote it when it read the whole file first, reversed
// and forward again; read here in blocks of every size up to a line and more.
TEST(ConvertFileTest, TheSampleGivesTheSameCsvByteForByte)
{
    const std::string model = ReadFile(VELQUOR_SAMPLE_DIR "/_Models/ETRS89 (phi,lambda,h) - Stereo '70 (N,E,H).mtr");
    const std::string reversed = ReadFile(VELQUOR_TEST_DATA "/TestFile.reversed.csv");
    const std::string forward = ReadFile(VELQUOR_TEST_DATA "/TestFile.forward.csv");
    // The csv member refers to the strings above, which live until the test ends; a temporary must
    // not be put there.
    struct Case {
        const char* name;
        bool reversed;
        std::string input;
        const std::string& csv;
    } cases[] = {
        {"reversed", true, ReadFile(VELQUOR_SAMPLE_DIR "/_Points/TestFile.coo"), reversed},
        // The reversed CSV without its header is a coordinate file too.
        {"forward", false, reversed.substr(reversed.find('\n') + 1), forward},
    };
    for (const Case& c : cases) {
        // Sizes of 1, 2 and 3 cut through numbers, names and line ends, while 4096 takes many
        // lines at once. The output must not show the difference.
        for (std::size_t block : {1, 2, 3, 5, 13, 64, 4096}) {
            SCOPED_TRACE(testing::Message() << c.name << ", blocks of " << block);
            Machine machine;
            machine.block = block;
            machine.files = {{L"m.mtr", model}, {L"in.coo", c.input}};
            ASSERT_EQ(machine.Run(ConvertRequest(c.reversed)), 0);
            EXPECT_EQ(machine.files[L"out.csv"], c.csv);
            EXPECT_EQ(machine.notices.back(), std::make_pair(0, std::wstring(DoneKeyword)));
        }
    }
}

// The golden CSV, written with "," and ".", in another dialect.
std::string InDialect(std::string csv, CsvDialect dialect)
{
    for (char& c : csv)
        c = c == ',' ? dialect.separator : c == '.' ? dialect.decimal : c;
    return csv;
}

const RegionalSigns English{L",", L"."};
const RegionalSigns Romanian{L";", L","};

// The regional settings of the program's users, as the system gives them, and what their
// spreadsheet makes of a CSV.
struct Settings {
    const char* name;
    RegionalSigns signs;
    SpreadsheetSettings sheet;
    const char* firstLines;  // of the sample's CSV
};
// The sample's CSV, its header and first point, in the three dialects.
constexpr const char* CommasAndPoints = "Name,phi,lambda,h\r\nBUCURESTI_01,44.430078151,26.100852637,107.110\r\n";
constexpr const char* SemicolonsAndCommas = "Name;phi;lambda;h\r\nBUCURESTI_01;44,430078151;26,100852637;107,110\r\n";
constexpr const char* SemicolonsAndPoints = "Name;phi;lambda;h\r\nBUCURESTI_01;44.430078151;26.100852637;107.110\r\n";
const Settings Regional[] = {
    {"English", English, {L',', L'.', L',', CodePage1252Text}, CommasAndPoints},
    {"Romanian", Romanian, {L';', L',', L'.', CodePage1250Text}, SemicolonsAndCommas},
    {"German", {L";", L","}, {L';', L',', L'.', CodePage1252Text}, SemicolonsAndCommas},
    {"French", {L";", L","}, {L';', L',', L'\u202F', CodePage1252Text}, SemicolonsAndCommas},
    {"Swiss German", {L";", L"."}, {L';', L'.', L'\'', CodePage1252Text}, SemicolonsAndPoints},
};

// The sample's points as spreadsheets and editors save them, converted under each user's
// settings: the CSV is written in the settings' dialect whatever the list's, its names in
// the encoding that the spreadsheet reads them in, and it opens there as a table of the
// points with their names and values.
TEST(ConvertFileTest, TheCsvOpensAsATableInTheUsersSpreadsheet)
{
    const std::string model = ReadFile(VELQUOR_SAMPLE_DIR "/_Models/ETRS89 (phi,lambda,h) - Stereo '70 (N,E,H).mtr");
    const std::string coo = ReadFile(VELQUOR_SAMPLE_DIR "/_Points/TestFile.coo");
    const std::string reversed = ReadFile(VELQUOR_TEST_DATA "/TestFile.reversed.csv");
    // One point named with letters beyond ASCII: s and t with a comma below in UTF-8, with a
    // cedilla in code page 1250, which has no others.
    auto named = [](std::string text, const std::string& name) {
        return text.replace(text.find("BUCURESTI_01"), 12, name);
    };
    const std::string ascii = "BUCURESTI_01";
    const std::string utf8Name = "Borna_\xC8\x98"
                                 "an\xC8\x9B_1";
    const std::string cp1250Name = "Pia\xFE"
                                   "a_Bucure\xBAti";
    const std::string utf8 = named(coo, utf8Name);
    const std::string bom(Utf8ByteOrderMark);
    struct List {
        const char* what;
        std::string input;
        const std::string& name;  // of the first point
        bool utf8;                // the names read as UTF-8
    } lists[] = {
        {"the sample as it ships", coo, ascii, false},
        {"UTF-8 names without a byte order mark", utf8, utf8Name, true},
        {"code page 1250 names", named(coo, cp1250Name), cp1250Name, false},
        {"a spreadsheet's ';' list with decimal commas", SpreadsheetRows(coo, ';', true, "Nume;N;E;H"), ascii, false},
        {"UTF-8 with a byte order mark, ';', '.'", bom + SpreadsheetRows(utf8, ';', false, "Nume;N;E;H"), utf8Name,
         true},
        {"UTF-16LE, tabs, decimal commas", Utf16(SpreadsheetRows(utf8, '\t', true, "Nume\tN\tE\tH"), true), utf8Name,
         true},
        {"UTF-16BE, ASCII names", Utf16(SpreadsheetRows(coo, '\t', false), false), ascii, true},
    };
    for (const Settings& settings : Regional) {
        for (const List& list : lists) {
            const CsvDialect dialect = DialectFor(settings.signs);
            const bool mark = list.utf8 && &list.name != &ascii;
            const std::string csv = (mark ? bom : "") + InDialect(named(reversed, list.name), dialect);
            for (std::size_t block : {1, 4096}) {
                SCOPED_TRACE(testing::Message()
                             << settings.name << " settings, " << list.what << ", blocks of " << block);
                Machine machine;
                machine.block = block;
                machine.signs = settings.signs;
                machine.files = {{L"m.mtr", model}, {L"in.coo", list.input}};
                ASSERT_EQ(machine.Run(ConvertRequest(true)), 0)
                    << testing::PrintToString(machine.notices.back().second);
                const std::string& written = machine.files[L"out.csv"];
                EXPECT_EQ(written, csv);
                if (&list.name == &ascii) {
                    EXPECT_EQ(written.substr(0, std::string_view(settings.firstLines).size()), settings.firstLines);
                }
                const auto points = ParseCoordinates(named(reversed, list.name));
                const std::vector<SheetPoint> table =
                    TableOf(std::get<std::vector<NamedPoint>>(points), list.utf8 ? WidenUtf8 : settings.sheet.ansi);
                EXPECT_TRUE(IsTableOfPoints(OpenAsSpreadsheet(written, settings.sheet),
                                            {L"Name", L"phi", L"lambda", L"h"}, table, 1e-9));
            }
        }
    }
}

#ifndef _WIN32
// LibreOffice's program, where it is on the PATH.
std::optional<std::filesystem::path> Calc()
{
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (std::filesystem::exists(std::filesystem::path(folder) / "soffice"))
            return std::filesystem::path(folder) / "soffice";
    return std::nullopt;
}

// The cells of a flat OpenDocument spreadsheet's first table, as SheetRows: a cell of
// value type "float" is its value, any other its text.
SheetRows CellsOfFlatSpreadsheet(const std::string& document)
{
    auto attribute = [](std::string_view element, std::string_view name) -> std::optional<std::string> {
        const std::string key = " " + std::string(name) + "=\"";
        const std::size_t at = element.find(key);
        if (at == std::string_view::npos)
            return std::nullopt;
        const std::size_t from = at + key.size();
        return std::string(element.substr(from, element.find('"', from) - from));
    };
    SheetRows rows;
    const std::size_t tableEnd = document.find("</table:table>");
    for (std::size_t row = document.find("<table:table-row"); row < tableEnd;
         row = document.find("<table:table-row", row + 1)) {
        const std::size_t rowEnd = document.find("</table:table-row>", row);
        std::vector<SheetCell>& cells = rows.emplace_back();
        for (std::size_t cell = document.find("<table:table-cell", row); cell < rowEnd;
             cell = document.find("<table:table-cell", cell + 1)) {
            const std::string_view tag(&document[cell], document.find('>', cell) - cell);
            SheetCell read;
            if (attribute(tag, "office:value-type") == "float") {
                read.number = std::stod(*attribute(tag, "office:value"));
            } else if (!tag.ends_with('/')) {
                const std::size_t text = document.find("<text:p>", cell) + 8;
                read.text = WidenUtf8(document.substr(text, document.find("</text:p>", text) - text));
            }
            const int repeated = std::stoi(attribute(tag, "table:number-columns-repeated").value_or("1"));
            cells.insert(cells.end(), static_cast<std::size_t>(repeated), read);
        }
    }
    return rows;
}

// The Romanian user's CSV as LibreOffice Calc imports it with ";" as the separator and
// Romanian number recognition: a table of the points whose values are numbers within a
// millimetre (1e-8 of a degree is 1.1 mm at most). The CSV of "," and "." that the
// converter wrote before, imported so, is a column of text.
TEST(ConvertFileTest, CalcReadsTheRomanianCsvAsNumbers)
{
    const std::optional<std::filesystem::path> calc = Calc();
    if (!calc)
        GTEST_SKIP() << "LibreOffice Calc is not installed (libreoffice-calc-nogui): the CSV is not read by it";
    const std::string model = ReadFile(VELQUOR_SAMPLE_DIR "/_Models/ETRS89 (phi,lambda,h) - Stereo '70 (N,E,H).mtr");
    const std::string reversed = ReadFile(VELQUOR_TEST_DATA "/TestFile.reversed.csv");
    Machine machine;
    machine.signs = Romanian;
    machine.files = {{L"m.mtr", model}, {L"in.coo", ReadFile(VELQUOR_SAMPLE_DIR "/_Points/TestFile.coo")}};
    ASSERT_EQ(machine.Run(ConvertRequest(true)), 0);

    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("velquor-calc-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "romanian.csv", std::ios::binary) << machine.files[L"out.csv"];
    std::ofstream(folder / "english.csv", std::ios::binary) << reversed;
    // A profile of its own, so that no other instance of Calc takes the work; filter options:
    // ";" separates, '"' quotes, UTF-8, from line 1, Romanian (1048) numbers.
    const std::string command = "cd '" + folder.string() + "' && HOME='" + folder.string() + "' '" + calc->string() +
                                "' --headless --norestore -env:UserInstallation=file://" + folder.string() +
                                "/profile --infilter=CSV:59,34,76,1,,1048 --convert-to fods romanian.csv english.csv "
                                ">calc.log 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile((folder / "calc.log").string());
    const SheetRows romanian = CellsOfFlatSpreadsheet(ReadFile((folder / "romanian.fods").string()));
    const SheetRows english = CellsOfFlatSpreadsheet(ReadFile((folder / "english.fods").string()));
    std::filesystem::remove_all(folder);

    const auto points = ParseCoordinates(reversed);
    const std::vector<SheetPoint> table = TableOf(std::get<std::vector<NamedPoint>>(points), WidenUtf8);
    const std::vector<std::wstring> header = {L"Name", L"phi", L"lambda", L"h"};
    EXPECT_TRUE(IsTableOfPoints(romanian, header, table, 1e-8));
    EXPECT_FALSE(IsTableOfPoints(english, header, table, 1e-8));
    ASSERT_GE(english.size(), 2u);
    ASSERT_EQ(english[1].size(), 1u);
    EXPECT_EQ(english[1][0].text, L"BUCURESTI_01,44.430078151,26.100852637,107.110");
}
#endif

// The sample's points as "Borna 1" to "Borna 40", without heights, `space` in their names
// and `separator` between the fields.
std::string NamedWithSpaces(const std::string& coo, char space, char separator, bool decimalComma)
{
    std::istringstream lines(coo);
    std::string out;
    int n = 0;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string name, north, east;
        // A line counts only if it has a name and two fields after it and isn't a comment. A third
        // number is simply not read, which is how the heights are left out.
        if (!(fields >> name >> north >> east) || name.starts_with('#'))
            continue;
        // Done on the two fields before they are joined, so a ',' used as separator is never
        // touched.
        if (decimalComma) {
            std::replace(north.begin(), north.end(), '.', ',');
            std::replace(east.begin(), east.end(), '.', ',');
        }
        // Numbers only the lines that are kept. The line "A 1.5 2.5 3" with a space, ';' and
        // decimal commas becomes "Borna 1;1,5;2,5", and with '_', ' ' and decimal points "Borna_1
        // 1.5 2.5".
        out += "Borna" + std::string(1, space) + std::to_string(++n) + separator + north + separator + east + "\r\n";
    }
    return out;
}

// A list whose names hold a space was read as name "Borna", N = 1 and so on, and converted
// to points south of Romania, 588 km high. Each form now gives the sample's points, named
// in full, as the same points named without a space do.
TEST(ConvertFileTest, AListOfNamesWithSpacesGivesItsPointsWithTheirNames)
{
    const std::string model = ReadFile(VELQUOR_SAMPLE_DIR "/_Models/ETRS89 (phi,lambda,h) - Stereo '70 (N,E,H).mtr");
    const std::string coo = ReadFile(VELQUOR_SAMPLE_DIR "/_Points/TestFile.coo");
    Machine plain;
    plain.files = {{L"m.mtr", model}, {L"in.coo", NamedWithSpaces(coo, '_', ' ', false)}};
    ASSERT_EQ(plain.Run(ConvertRequest(true)), 0);
    std::string csv = plain.files[L"out.csv"];
    for (std::size_t at; (at = csv.find("Borna_")) != std::string::npos;)
        csv[at + 5] = ' ';
    ASSERT_EQ(Lines(csv).size(), 41u);
    const struct Case {
        const char* what;
        std::string input;
        std::string csv;
    } cases[] = {
        {"';' and decimal commas", NamedWithSpaces(coo, ' ', ';', true), csv},
        {"';' and '.'", NamedWithSpaces(coo, ' ', ';', false), csv},
        {"tabs and decimal commas", NamedWithSpaces(coo, ' ', '\t', true), csv},
        {"tabs and '.'", NamedWithSpaces(coo, ' ', '\t', false), csv},
        {"',' and '.'", NamedWithSpaces(coo, ' ', ',', false), csv},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.input.find("Borna 12"), std::string::npos);
        Machine machine;
        machine.files = {{L"m.mtr", model}, {L"in.coo", c.input}};
        ASSERT_EQ(machine.Run(ConvertRequest(true)), 0) << testing::PrintToString(machine.notices.back().second);
        EXPECT_EQ(machine.files[L"out.csv"], c.csv);
    }
}

// A point that the sample model's area of use or range of heights does not hold, given or
// converted, is error 7 at its line, and nothing is written.
TEST(ConvertFileTest, APointOutsideTheModelsAreaOrHeightsIsErrorSeven)
{
    const std::string model = ReadFile(VELQUOR_SAMPLE_DIR "/_Models/ETRS89 (phi,lambda,h) - Stereo '70 (N,E,H).mtr");
    const std::string start = "# N E H\nBorna 1;326186,828;587768,179;70,769\n";
    // The misread list shows which check comes first: read with spaces as separators, its line has
    // N = 2, E = 326186.828 and a height of 587768.179. Both its place and its height are out of
    // range, and the area is what gets reported. The quoted name holds a ';' and is shown without
    // its quotes.
    const struct Case {
        const char* what;
        bool reversed;
        std::string input;
        std::wstring text;
    } cases[] = {
        {"west of Romania, on the grid", true, start + "Szeged;500000;100000;80\n",
         L"in.coo, line 3: the point Szeged lies outside the model's area of use."},
        {"the misread list: N = 1", true, start + "Borna 2 326186.828 587768.179\n",
         L"in.coo, line 3: the point Borna lies outside the model's area of use."},
        {"north of Romania, given in degrees", false, "P1 46 25 100\r\nLviv 49.84 24.03 300\r\n",
         L"in.coo, line 2: the point Lviv lies outside the model's area of use."},
        {"a height beyond the range", true, start + "\n\"Omu; 5 km\";429100;553900;5000\n",
         L"in.coo, line 4: the point Omu; 5 km has a height outside the model's range of heights."},
        {"a height below the range", false, "P1 46 25 -250\n",
         L"in.coo, line 1: the point P1 has a height outside the model's range of heights."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Machine machine;
        machine.files = {{L"m.mtr", model}, {L"in.coo", c.input}};
        EXPECT_EQ(machine.Run(ConvertRequest(c.reversed)), static_cast<int>(Fault::PointNotConverted));
        // The whole text is compared here, since telling the area from the heights is the point of
        // the test; the number is the same for both.
        EXPECT_EQ(machine.notices.back(), std::make_pair(static_cast<int>(Fault::PointNotConverted), c.text));
        EXPECT_FALSE(machine.files.contains(L"out.csv"));
    }
    // A 2-D point has no height to check.
    Machine flat;
    // The ';' at the end leaves an empty third cell, which counts as no height and not as a height
    // of 0.
    flat.files = {{L"m.mtr", model}, {L"in.coo", "P1;326186,828;587768,179;\n"}};
    EXPECT_EQ(flat.Run(ConvertRequest(true)), 0);
}

// The sample's points as a spreadsheet keeps them: names with spaces and quotes, a header, a
// code column, empty rows, empty cells at the ends and points without heights, in UTF-8.
// Under Romanian settings the CSV carries the codes after a byte order mark, and its values
// are the sample's.
TEST(ConvertFileTest, ASpreadsheetListGivesItsCsvWithItsCodes)
{
    const std::string model = ReadFile(VELQUOR_SAMPLE_DIR "/_Models/ETRS89 (phi,lambda,h) - Stereo '70 (N,E,H).mtr");
    const std::string list = ReadFile(VELQUOR_TEST_DATA "/Spreadsheet.csv");
    const std::string golden = ReadFile(VELQUOR_TEST_DATA "/Spreadsheet.reversed.csv");
    for (std::size_t block : {1, 7, 4096}) {
        SCOPED_TRACE(testing::Message() << "blocks of " << block);
        Machine machine;
        machine.block = block;
        machine.signs = Romanian;
        machine.files = {{L"m.mtr", model}, {L"in.coo", list}};
        ASSERT_EQ(machine.Run(ConvertRequest(true)), 0) << testing::PrintToString(machine.notices.back().second);
        EXPECT_EQ(machine.files[L"out.csv"], golden);
    }
}

// A CSV the converter wrote, names with "," and ";" in it, under any settings, converts back
// to the sample's points, within the millimetre the grid is written to.
TEST(ConvertFileTest, ItsOwnCsvConvertsBackToThePoints)
{
    const std::string model = ReadFile(VELQUOR_SAMPLE_DIR "/_Models/ETRS89 (phi,lambda,h) - Stereo '70 (N,E,H).mtr");
    const std::string coo = ReadFile(VELQUOR_SAMPLE_DIR "/_Points/TestFile.coo");
    const std::vector<std::pair<std::string, std::string>> names = {
        {"BUCURESTI_01", "Bucuresti, Piata Unirii"}, {"CLUJ_01", "Cluj; gara"}, {"IASI_01", "Iasi \"Copou\", 1"}};
    const std::vector<NamedPoint> sample = std::get<std::vector<NamedPoint>>(ParseCoordinates(coo));
    for (const auto& [decimalComma, settings] :
         {std::pair{false, Regional[0]}, {true, Regional[0]}, {true, Regional[1]}, {false, Regional[4]}}) {
        SCOPED_TRACE(testing::Message() << (decimalComma ? "';' and decimal commas" : "';' and '.'") << ", "
                                        << settings.name << " settings");
        // The sample as a spreadsheet list, the names quoted as a spreadsheet quotes them.
        std::string input = SpreadsheetRows(coo, ';', decimalComma, "Nume;N;E;H");
        for (const auto& [from, to] : names) {
            std::string field = "\"";
            for (char c : to)
                field += c == '"' ? std::string("\"\"") : std::string(1, c);
            input.replace(input.find(from), from.size(), field + "\"");
        }
        Machine machine;
        machine.signs = settings.signs;
        machine.files = {{L"m.mtr", model}, {L"in.coo", input}};
        ASSERT_EQ(machine.Run(ConvertRequest(true)), 0) << testing::PrintToString(machine.notices.back().second);
        machine.files[L"back.coo"] = machine.files[L"out.csv"];
        Request back = ConvertRequest(false);
        back.input = L"back.coo";
        back.output = L"back.csv";
        ASSERT_EQ(machine.Run(back), 0) << testing::PrintToString(machine.notices.back().second);
        auto points = ParseCoordinates(machine.files[L"back.csv"]);
        ASSERT_TRUE(std::holds_alternative<std::vector<NamedPoint>>(points)) << std::get<FileError>(points).problem;
        const auto& read = std::get<std::vector<NamedPoint>>(points);
        ASSERT_EQ(read.size(), sample.size());
        for (std::size_t i = 0; i < sample.size(); ++i) {
            std::string want = sample[i].name;
            for (const auto& [from, to] : names)
                if (want == from)
                    want = to;
            EXPECT_EQ(read[i].name, want);
            for (std::size_t axis = 0; axis < 3; ++axis)
                // The CSV's last digit, and PROJ's Helmert reversed by its transposed rotation.
                EXPECT_NEAR(read[i].value[axis], sample[i].value[axis], 1e-3 + 1e-4) << want << ", axis " << axis;
            EXPECT_EQ(read[i].hasThird, sample[i].hasThird);
        }
    }
}

// A UTF-16 file's names read in their letters in the converter's errors too.
TEST(ConvertFileTest, AnErrorNamesAUtf16FilesPointInItsLetters)
{
    Machine machine;
    machine.files = {{L"m.mtr", Stereo70},
                     {L"in.coo", Utf16("Bra\xC8\x99ov\t45,6\t25,6\r\nP\xC4\x83"
                                       "dure\t95\t25\r\n",
                                       true)}};
    EXPECT_EQ(machine.Run(ConvertRequest()), static_cast<int>(Fault::PointNotConverted));
    EXPECT_EQ(machine.notices.back().second,
              L"in.coo, line 2: the point P\u0103dure cannot be converted with this model.");
}

// Line endings cut by a block's end, or missing at the end, change nothing in the CSV.
TEST(ConvertFileTest, LineEndingsAndBlockEndsLeaveTheCsvAsItIs)
{
    const std::string lf = "P1 46.1 25.1 100\n# note\nP2 46.2 25.2\n\nP3 45.9 24.9 0.5\n";
    std::string crlf;
    for (char c : lf)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // The same lines with LF, with CR LF, each without its last line end, and with a byte order
    // mark in front. The mark must not become part of the first name, and the CSV must equal that
    // of the input without a mark.
    const std::string inputs[] = {lf, crlf, lf.substr(0, lf.size() - 1), crlf.substr(0, crlf.size() - 2),
                                  "\xEF\xBB\xBF" + crlf};
    // The CSV of the very first run becomes the reference for all the others, so the test needs no
    // golden text of its own.
    std::optional<std::string> first;
    for (const std::string& input : inputs) {
        for (std::size_t block : {1, 2, 3, 4096}) {
            SCOPED_TRACE(testing::Message() << testing::PrintToString(input) << ", blocks of " << block);
            Machine machine;
            machine.block = block;
            machine.files = {{L"m.mtr", Stereo70}, {L"in.coo", input}};
            ASSERT_EQ(machine.Run(ConvertRequest()), 0);
            const std::string& csv = machine.files[L"out.csv"];
            // A header and three points: the comment and the blank line give no rows. Checked for
            // the reference too, which otherwise would be compared only with itself.
            EXPECT_EQ(Lines(csv).size(), 4u) << csv;
            if (!first)
                first = csv;
            EXPECT_EQ(csv, *first);
        }
    }
}

// The figures follow the bytes read; with lines of one length, that is the points done.
TEST(ConvertFileTest, EachProgressFigureOnceRisingToAHundredBeforeDone)
{
    // Line i of n gives 100 * i / n, rounded down. With 99 points this goes from 1 to 98 and then
    // jumps to 100, so there are 99 figures; with 101 points the first line gives 0 and the last
    // 100, so there are 101.
    struct Case {
        int points;
        int first;    // the first figure
        int figures;  // how many
    } cases[] = {{1, 100, 1}, {99, 1, 99}, {100, 1, 100}, {101, 0, 101}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.points << " points");
        std::string input;
        for (int i = 0; i < c.points; ++i) {
            char line[40];
            // The numbers are padded to four digits, which gives each line the same 23 bytes.
            // Without the padding the figures would no longer match the count of points.
            std::snprintf(line, sizeof line, "P%04d 46.%04d 25.1 100\n", i, i);
            input += line;
        }
        // Blocks of 4096 bytes bring many lines at a time, yet the same figures are expected as
        // with 7 bytes: progress goes by the lines finished and not by the reads.
        for (std::size_t block : {7, 4096}) {
            Machine machine;
            machine.block = block;
            machine.files = {{L"m.mtr", Stereo70}, {L"in.coo", input}};
            ASSERT_EQ(machine.Run(ConvertRequest()), 0);
            ASSERT_EQ(machine.notices.back(), std::make_pair(0, std::wstring(DoneKeyword)));
            std::vector<int> figures;
            for (std::size_t i = 0; i + 1 < machine.notices.size(); ++i) {
                EXPECT_EQ(machine.notices[i].second, ProgressKeyword);
                figures.push_back(machine.notices[i].first);
            }
            ASSERT_EQ(figures.size(), static_cast<std::size_t>(c.figures));
            EXPECT_EQ(figures.front(), c.first);
            EXPECT_EQ(figures.back(), 100);
            // adjacent_find with greater_equal stops at the first pair where a figure is not
            // smaller than the one after it; finding none means that the figures strictly rise.
            EXPECT_TRUE(std::adjacent_find(figures.begin(), figures.end(), std::greater_equal<int>()) == figures.end())
                << "rising, each once: " << testing::PrintToString(figures);
            EXPECT_EQ(Lines(machine.files[L"out.csv"]).size(), static_cast<std::size_t>(c.points) + 1);
        }
    }
}

// A fault anywhere stops the run with one notice, whatever was read and written before it.
TEST(ConvertFileTest, AFaultOnTheFirstOrLastLineLeavesNoFile)
{
    std::string good;
    for (int i = 0; i < 300; ++i) {
        char line[40];
        std::snprintf(line, sizeof line, "P%d 46.1 25.1 100\r\n", i);
        good += line;
    }
    struct Case {
        const char* name;
        std::string input;
        bool writable;
        Fault fault;
        std::wstring text;
    } cases[] = {
        {"the first line", "P0 46.1 x 100\r\n" + good, true, Fault::InputFormat,
         L"in.coo, line 1: 'x' is not a number"},
        {"the last line, without a line end", good + "P 46.1", true, Fault::InputFormat,
         L"in.coo, line 301: expected a name and two or three numbers"},
        {"the last point off the map", good + "North 95 25 0", true, Fault::PointNotConverted,
         L"in.coo, line 301: the point North cannot be converted with this model."},
        {"the last line, and no output either", good + "P 46.1", false, Fault::InputFormat,
         L"in.coo, line 301: expected a name and two or three numbers"},
    };
    for (const Case& c : cases) {
        // Three bytes at a time spread the file over many reads; 1 << 20 is more than the whole
        // file, so everything arrives in one.
        for (std::size_t block : {3, 1 << 20}) {
            SCOPED_TRACE(testing::Message() << c.name << ", blocks of " << block);
            Machine machine;
            machine.block = block;
            machine.writable = c.writable;
            machine.files = {{L"m.mtr", Stereo70}, {L"in.coo", c.input}};
            EXPECT_EQ(machine.Run(ConvertRequest()), static_cast<int>(c.fault));
            ASSERT_FALSE(machine.notices.empty());
            EXPECT_EQ(machine.notices.back(), std::make_pair(static_cast<int>(c.fault), c.text));
            for (std::size_t i = 0; i + 1 < machine.notices.size(); ++i) {
                EXPECT_EQ(machine.notices[i].second, ProgressKeyword);
                // The figure 100 must not be sent before the last line is known to be good, even
                // when the fault is in that line.
                EXPECT_LT(machine.notices[i].first, 100);
            }
            EXPECT_FALSE(machine.files.contains(L"out.csv"));
            EXPECT_EQ(machine.outputsOpenAtLastNotice, 0);
        }
    }
}

TEST(ConvertFileTest, AnOutputThatCannotBeCompletedIsErrorEightAfterTheLastFigure)
{
    Machine machine;
    machine.failAtCommit = true;
    machine.files = {{L"m.mtr", Stereo70}, {L"in.coo", "P1 46.1 25.1 100\n"}};
    EXPECT_EQ(machine.Run(ConvertRequest()), static_cast<int>(Fault::OutputNotWritten));
    using Notices = std::vector<std::pair<int, std::wstring>>;
    // By the time Commit fails every point is done, so 100 has been sent already. The error then
    // takes the place of the done notice, which may only follow a successful commit.
    EXPECT_EQ(machine.notices,
              (Notices{{100, ProgressKeyword},
                       {static_cast<int>(Fault::OutputNotWritten), L"out.csv: the CSV file cannot be written."}}));
    EXPECT_FALSE(machine.files.contains(L"out.csv"));
    EXPECT_EQ(machine.outputsOpenAtLastNotice, 0);
}

// A file that is valid UTF-8 throughout reads as UTF-8; any other in the ANSI code page
// (1250 here), as older editors saved it. The CSV keeps the names' bytes either way.
TEST(ConvertFileTest, NamesReadAsUtf8OrInTheAnsiCodePageByTheWholeFile)
{
    struct Case {
        const char* name;
        std::string input;
        std::wstring text;
    } cases[] = {
        {"code page 1250",
         "Bra\xBAov 45.6 25.6 600\nP\xE3"
         "dure 95 25 0\n",
         L"the point P\u0103dure cannot"},
        {"UTF-8",
         "Bra\xC8\x99ov 45.6 25.6 600\nP\xC4\x83"
         "dure 95 25 0\n",
         L"the point P\u0103dure cannot"},
        // "ĂŞ" in code page 1250 is valid UTF-8 on its own; the rest of the file is not.
        {"code page 1250, a name valid as UTF-8", "Bra\xBAov 45.6 25.6 600\n\xC3\xAA 95 25 0\n",
         L"the point \u0102\u015E cannot"},
        // The lines after the faulty one decide too.
        {"code page 1250 only after the faulty point",
         "Bra\xC8\x99ov 45.6 25.6 600\n\xC3\xAA 95 25 0\nP\xBA 45.6 25.6 0\n", L"the point \u0102\u015E cannot"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine machine;
        machine.block = 5;
        machine.files = {{L"m.mtr", Stereo70}, {L"in.coo", c.input}};
        EXPECT_EQ(machine.Run(ConvertRequest()), static_cast<int>(Fault::PointNotConverted));
        const std::wstring& text = machine.notices.back().second;
        EXPECT_NE(text.find(c.text), std::wstring::npos) << testing::PrintToString(text);

        // Without the faulty point, the name's bytes go to the CSV as they are.
        std::string first = c.input.substr(0, c.input.find('\n') + 1);
        machine.files[L"in.coo"] = first;
        ASSERT_EQ(machine.Run(ConvertRequest()), 0);
        EXPECT_EQ(Lines(machine.files[L"out.csv"])[1].substr(0, first.find(' ') + 1),
                  first.substr(0, first.find(' ')) + ",");
    }
}

// One entity of each kind: a point with a height and a line of two points without. The byte E9
// before a line end is not valid UTF-8, so the text is read in the ANSI code page, where Machine's
// widen gives U+00E9.
constexpr const char* Entities = "POINT Caf\xE9\n500000 500000 80\nLINE Road\n500000 500000\n501000 501000\n";

TEST(EntitiesTest, KmzHoldsTheEntitiesInTheFirstSystem)
{
    Machine machine;
    machine.files = {{L"m.mtr", Stereo70}, {L"C:\\P\\e.coo", Entities}};
    Request request{
        .kind = RequestKind::EntitiesToKmz, .modelFile = L"m.mtr", .input = L"C:\\P\\e.coo", .output = L"e.kmz"};
    ASSERT_EQ(machine.Run(request), 0);
    // A successful request for entities says nothing: no progress, no done notice and no box. Its
    // exit code is the only sign.
    EXPECT_TRUE(machine.notices.empty());
    EXPECT_TRUE(machine.complaints.empty());
    EXPECT_TRUE(machine.opened.empty());
    // The KMZ is a zip archive, so the drawing has to be taken out of it before its text can be
    // searched.
    std::optional<std::string> kml = ReadZipEntry(machine.files[L"e.kmz"], "doc.kml");
    ASSERT_TRUE(kml);
    // The drawing is named after the input file alone, without the folders of its path.
    EXPECT_NE(kml->find("<name>e.coo</name>"), std::string::npos) << *kml;
    EXPECT_NE(kml->find("<name>Caf\xC3\xA9</name>"), std::string::npos) << "names in UTF-8";
    EXPECT_NE(kml->find("<name>Road</name>"), std::string::npos);
    // The projection's origin lies, after the datum shift, within a few metres of 46 N 25 E.
    EXPECT_NE(kml->find("<coordinates>24.99"), std::string::npos) << *kml;
}

// The same rule as for coordinate files: Pădure from a code page 1250 file and from a UTF-8
// one is drawn as Pădure.
TEST(EntitiesTest, NamesReadAsUtf8OrInTheAnsiCodePageByTheWholeFile)
{
    struct Case {
        const char* name;
        std::string entities;
    } cases[] = {
        {"code page 1250", "POINT P\xE3"
                           "dure\n500000 500000\nLINE Bra\xBAov\n500000 500000\n501000 501000\n"},
        {"UTF-8", "POINT P\xC4\x83"
                  "dure\n500000 500000\nLINE Bra\xC8\x99ov\n500000 500000\n501000 501000\n"},
        {"UTF-16", Utf16("POINT P\xC4\x83"
                         "dure\r\n500000;500000\r\nLINE Bra\xC8\x99ov\r\n500000\t500000\r\n501000,5\t501000,5\r\n",
                         true)},
    };
    // The UTF-16 case also mixes ';' and tabs between its coordinates and uses decimal commas, so
    // these forms are tried for entities too.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine machine;
        machine.files = {{L"m.mtr", Stereo70}, {L"e.coo", c.entities}};
        Request request{
            .kind = RequestKind::EntitiesToKmz, .modelFile = L"m.mtr", .input = L"e.coo", .output = L"e.kmz"};
        ASSERT_EQ(machine.Run(request), 0);
        std::optional<std::string> kml = ReadZipEntry(machine.files[L"e.kmz"], "doc.kml");
        ASSERT_TRUE(kml);
        EXPECT_NE(kml->find("<name>P\xC4\x83"
                            "dure</name>"),
                  std::string::npos)
            << *kml;
        // U+FFFD is what a decoder puts in place of bytes it can't read; finding it would mean
        // that some text was decoded in the wrong character set.
        EXPECT_EQ(kml->find("\xEF\xBF\xBD"), std::string::npos) << "no U+FFFD";
    }
}

TEST(EntitiesTest, DrawingIsOpenedFromTheTemporaryFolder)
{
    for (bool viewer : {true, false}) {
        SCOPED_TRACE(viewer ? "a viewer" : "no viewer");
        Machine machine;
        machine.viewer = viewer;
        machine.files = {{L"m.mtr", Stereo70}, {L"e.coo", Entities}};
        Request request{.kind = RequestKind::EntitiesToEarth, .modelFile = L"m.mtr", .input = L"e.coo", .output = L""};
        // A drawing that can't be shown is a failure of its own, even though the file was written.
        EXPECT_EQ(machine.Run(request), viewer ? 0 : static_cast<int>(Fault::NoViewer));
        // The path opened must be the one that freshDrawing gave, and opening is tried once in
        // both cases.
        EXPECT_EQ(machine.opened, std::vector<std::wstring>{L"T:\\drawing.kmz"});
        EXPECT_TRUE(ReadZipEntry(machine.files[L"T:\\drawing.kmz"], "doc.kml")) << "the drawing is kept";
        EXPECT_EQ(machine.complaints.size(), viewer ? 0u : 1u);
    }
}

TEST(EntitiesTest, FailuresGoToTheConvertersOwnBox)
{
    // The swapped model is refused because a drawing is made in the model's first system and KML
    // takes longitudes and latitudes. Named outputs and drawings for the viewer fail in different
    // callbacks, create and freshDrawing, and so each has its own text.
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
        // Only the two inputs are left, which rules out an output under any name and not just the
        // expected one.
        EXPECT_EQ(machine.files.size(), 2u) << "no file written";
        EXPECT_TRUE(machine.opened.empty());
    }
}

// An output that is one of the inputs under another name would replace it: refused before
// anything is read, with nothing written and no notice but the error.
TEST(OutputTest, AnOutputThatIsAnInputIsRefusedFirst)
{
    struct Case {
        const char* name;
        RequestKind kind;
        const wchar_t* output;
        const wchar_t* same;  // the input it names
        std::wstring said;    // the notice's text, or the box's
    } cases[] = {
        {"CSV over the model", RequestKind::ConvertFile, L"M.MTR", L"m.mtr",
         L"M.MTR: the output is one of the inputs: the model file."},
        {"CSV over its coordinate file", RequestKind::ConvertFile, L".\\IN.COO", L"in.coo",
         L".\\IN.COO: the output is one of the inputs: the coordinate file."},
        {"KMZ over its entities file", RequestKind::EntitiesToKmz, L"E.COO", L"in.coo",
         L"ERROR (8): E.COO: the output is one of the inputs: the entities file."},
        {"KMZ over the model", RequestKind::EntitiesToKmz, L"m~1.mtr", L"m.mtr",
         L"ERROR (8): m~1.mtr: the output is one of the inputs: the model file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine machine;
        // File conversions answer with a notice and entities with the box, so the same refusal is
        // expected in one list or the other, and the unused one must stay empty.
        const bool csv = c.kind == RequestKind::ConvertFile;
        machine.files = {{L"m.mtr", Stereo70}, {L"in.coo", csv ? "P 46 25 0\n" : Entities}};
        // Makes both spellings give the same identity. The output's path is not a key of files, so
        // comparing the paths as text would not find the clash.
        machine.sameAs[c.output] = c.same;
        const auto before = machine.files;
        Request request = ConvertRequest();
        request.kind = c.kind;
        request.output = c.output;
        EXPECT_EQ(machine.Run(request), static_cast<int>(Fault::OutputNotWritten));
        using Notices = std::vector<std::pair<int, std::wstring>>;
        EXPECT_EQ(machine.notices, (csv ? Notices{{8, c.said}} : Notices{}));
        EXPECT_EQ(machine.complaints, csv ? std::vector<std::wstring>{} : std::vector<std::wstring>{c.said});
        // Compares all files with the copy taken before the run: the inputs are unchanged, and
        // nothing was added under the output's other spelling.
        EXPECT_EQ(machine.files, before);
        EXPECT_EQ(machine.streamed, 0) << "nothing read";
    }
    // An older output that is no input is replaced, as ever.
    Machine machine;
    // Here out.csv exists and has an identity, but a different one from both inputs, so only a
    // match with an input causes the refusal.
    machine.files = {{L"m.mtr", Stereo70}, {L"in.coo", "P 46 25 0\n"}, {L"out.csv", "older"}};
    ASSERT_EQ(machine.Run(ConvertRequest()), 0);
    EXPECT_NE(machine.files[L"out.csv"], "older");
}

// A result that is not a number, or beyond what its system holds, is error 7 naming the point,
// reversed as forward, and nothing is written; a model whose every point would fail so is
// refused as it is read.
TEST(ConvertFileTest, NoResultThatIsNotANumberIsWritten)
{
    std::string pole = Stereo70;
    pole.replace(pole.find("lat0 46"), 7, "lat0 89.9999999");
    std::string tx = Stereo70;
    tx.replace(tx.find("tx 2.3287"), 9, "tx 1e308");
    // The heights are finite doubles (the largest is about 1.8e308), so they are read without an
    // error, and it is the result of the conversion that has to be checked. The model values are
    // refused by their ranges before any point is read, and so their errors name the model's line.
    struct Case {
        const char* name;
        std::string model;
        bool reversed;
        std::string points;
        Fault fault;
        std::wstring text;
    } cases[] = {
        {"reversed, a height near the largest double", Stereo70, true,
         "LOW 326000 587000 80\nHIGH 326000 587000 1.7e308\n", Fault::PointNotConverted,
         L"in.coo, line 2: the point HIGH cannot be converted with this model."},
        {"reversed, a height of 300 digits", Stereo70, true, "P 326000 587000 1e300\n", Fault::PointNotConverted,
         L"in.coo, line 1: the point P cannot be converted with this model."},
        {"forward, a height of 300 digits", Stereo70, false, "P 46 25 1e300\n", Fault::PointNotConverted,
         L"in.coo, line 1: the point P cannot be converted with this model."},
        {"the origin at the pole", pole, true, "P 326000 587000 80\n", Fault::ModelFormat,
         L"m.mtr, line 8: 'lat0' must lie between -89 and 89"},
        {"a shift of 1e308", tx, true, "P 326000 587000 80\n", Fault::ModelFormat,
         L"m.mtr, line 15: 'tx' must lie between -10000 and 10000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine machine;
        machine.files = {{L"m.mtr", c.model}, {L"in.coo", c.points}};
        EXPECT_EQ(machine.Run(ConvertRequest(c.reversed)), static_cast<int>(c.fault));
        ASSERT_FALSE(machine.notices.empty());
        EXPECT_EQ(machine.notices.back(), std::make_pair(static_cast<int>(c.fault), c.text));
        EXPECT_FALSE(machine.files.contains(L"out.csv"));
    }
    Machine machine;
    machine.files = {{L"m.mtr", Stereo70}, {L"e.coo", "POINT High\n500000 500000 1.7e308\n"}};
    Request request{.kind = RequestKind::EntitiesToKmz, .modelFile = L"m.mtr", .input = L"e.coo", .output = L"e.kmz"};
    EXPECT_EQ(machine.Run(request), static_cast<int>(Fault::PointNotConverted));
    EXPECT_EQ(
        machine.complaints,
        std::vector<std::wstring>{L"ERROR (7): e.coo, line 1: the entity High cannot be converted with this model."});
    EXPECT_FALSE(machine.files.contains(L"e.kmz"));
}

// A grid the model names: one that cannot be read is error 2, one PROJ cannot read error 3,
// each at its line; a point outside it is error 7, and nothing is written.
TEST(ConvertFileTest, AGridsFaultsAreTheModelsAndAPointOutsideItThePoints)
{
    const std::string beta = "/usr/share/proj/BETA2007.gsb";
    const std::string junk = ::testing::TempDir() + "velquor-junk.gsb";
    std::ofstream(junk) << "not a grid\n";
    auto model = [](const std::string& grid) {
        return "model BeTA\nfirst DHDN\nellipsoid Bessel 1841\ncoordinates geographic\n"
               "second ETRS89\nellipsoid GRS80\ncoordinates geographic\ngrid " +
               grid + "\n";
    };
    const struct Case {
        const char* name;
        std::string grid;
        std::string points;
        Fault fault;
        std::wstring text;  // how the notice's text starts
        std::wstring end;   // and ends, after a name that a long temporary folder cuts short
    } cases[] = {
        {"no such grid", "/nowhere/BETA2007.gsb", "P 52 10 0\n", Fault::ModelUnreadable,
         L"m.mtr, line 8: the grid '/nowhere/BETA2007.gsb' cannot be read", L""},
        {"not a grid", junk, "P 52 10 0\n", Fault::ModelFormat, L"m.mtr, line 8: '",
         L"' is no grid that PROJ can read"},
        {"outside it", beta, "P 52 10 0\nBucharest 44.43 26.1 0\n", Fault::PointNotConverted,
         L"in.coo, line 2: the point Bucharest cannot be converted with this model.", L""},
    };
    std::ifstream betaFile(beta, std::ios::binary);
    const std::string betaBytes((std::istreambuf_iterator<char>(betaFile)), std::istreambuf_iterator<char>());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine machine;
        machine.files = {{L"m.mtr", model(c.grid)},
                         {L"in.coo", c.points},
                         {WidenUtf8(beta), betaBytes},
                         {WidenUtf8(junk), "not a grid\n"}};
        EXPECT_EQ(machine.Run(ConvertRequest()), static_cast<int>(c.fault));
        ASSERT_FALSE(machine.notices.empty());
        EXPECT_EQ(machine.notices.back().first, static_cast<int>(c.fault));
        const std::wstring& notice = machine.notices.back().second;
        EXPECT_TRUE(notice.starts_with(c.text) && notice.ends_with(c.end)) << testing::PrintToString(notice);
        EXPECT_FALSE(machine.files.contains(L"out.csv"));
    }
    Machine machine;
    machine.files = {{L"m.mtr", model(beta)}, {L"in.coo", "P 52 10 0\n"}, {WidenUtf8(beta), betaBytes}};
    // Without PROJ's database no model reads.
    Io io = machine.MakeIo();
    io.projDatabase = "/nowhere/proj.db";
    EXPECT_EQ(velquor::Run(ConvertRequest(), io), static_cast<int>(Fault::ModelUnreadable));
    EXPECT_EQ(machine.notices.back().second, L"m.mtr: PROJ's database, proj.db, cannot be read beside the converter.");
    ASSERT_EQ(machine.Run(ConvertRequest()), 0);
    EXPECT_EQ(Lines(machine.files[L"out.csv"])[1], "P,51.998628928,9.998786383,0.000");
}

// However long or odd the field an error quotes, its text stays short enough for any notice or
// box, and whole: a NUL or other control character is shown escaped.
TEST(ErrorTextTest, QuotedFieldsAreCutAndShownEscaped)
{
    const std::string huge(3 << 20, 'N');
    std::string keyword = Stereo70;
    keyword.replace(keyword.find("k0 0.99975"), 10, "k0 0.99975\n" + std::string(2 << 20, 'k') + " 1");
    std::string number = Stereo70;
    // The x at the very end is what makes the number bad. It lies far beyond the 40 characters
    // shown, so the error shows only digits.
    number.replace(number.find("tx 2.3287"), 9, "tx 2.3287" + std::string(4 << 20, '7') + "x");
    std::string nul = Stereo70;
    // The length must be given: a string made from the literal alone would stop at the first NUL.
    // It is 9 characters and two NULs.
    nul.replace(nul.find("tx 2.3287"), 9, std::string("tx 2.3287\0\0", 11));
    // The cut keeps 40 characters and adds three dots. For the bad number these are the 6
    // characters of 2.3287 and 34 more digits.
    const std::wstring cut40 = std::wstring(40, L'N') + L"...";
    struct Case {
        const char* name;
        std::string model;
        std::string points;
        std::wstring text;
    } cases[] = {
        {"a point's name of 3 MB", Stereo70, huge + " 95 25 0\n",
         L"in.coo, line 1: the point " + cut40 + L" cannot be converted with this model."},
        {"an unknown keyword of 2 MB", keyword, "P 46 25\n",
         L"m.mtr, line 11: unknown keyword '" + std::wstring(40, L'k') + L"...'"},
        {"a bad number of 4 MB", number, "P 46 25\n",
         L"m.mtr, line 15: bad number '2.3287" + std::wstring(34, L'7') + L"...'"},
        {"NULs in a model's number", nul, "P 46 25\n", L"m.mtr, line 15: bad number '2.3287\\0\\0'"},
        {"a NUL in a coordinate", Stereo70,
         std::string("P 46 2\0"
                     "5\n",
                     10),
         L"in.coo, line 1: '2\\05' is not a number"},
        {"an escape in a name", Stereo70, "A\x1B[2J 46 25\n",
         L"in.coo, line 1: the name 'A\\x1B[2J' holds a control character"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine machine;
        machine.files = {{L"m.mtr", c.model}, {L"in.coo", c.points}};
        EXPECT_NE(machine.Run(ConvertRequest()), 0);
        // One notice in all: the fault is in the model or in the first line of points, so no
        // progress can come before it.
        ASSERT_EQ(machine.notices.size(), 1u);
        EXPECT_EQ(machine.notices[0].second, c.text);
        EXPECT_FALSE(machine.files.contains(L"out.csv"));
    }
    Machine machine;
    machine.files = {{L"m.mtr", Stereo70}, {L"e.coo", "POINT " + huge + "\n1e9 1e9\n"}};
    Request request{.kind = RequestKind::EntitiesToKmz, .modelFile = L"m.mtr", .input = L"e.coo", .output = L"e.kmz"};
    EXPECT_EQ(machine.Run(request), static_cast<int>(Fault::PointNotConverted));
    EXPECT_EQ(machine.complaints, std::vector<std::wstring>{L"ERROR (7): e.coo, line 1: the entity " + cut40 +
                                                            L" cannot be converted with this model."});
}

// Names that a spreadsheet may take for formulas reach the CSV byte for byte: the CSV's other
// readers want them as written.
TEST(ConvertFileTest, NamesThatLookLikeFormulasAreKeptAsTheyAre)
{
    Machine machine;
    machine.files = {{L"m.mtr", Stereo70}, {L"in.coo", "=1+2 46 25\n+A 46 25\n-5 46 25\n@SUM(A1) 46 25\n"}};
    ASSERT_EQ(machine.Run(ConvertRequest()), 0);
    std::vector<std::string> lines = Lines(machine.files[L"out.csv"]);
    ASSERT_EQ(lines.size(), 5u);
    // The comma is part of each expected start, so a quote, an apostrophe or a space added around
    // the name would fail.
    const char* names[] = {"=1+2,", "+A,", "-5,", "@SUM(A1),"};
    for (std::size_t i = 0; i < std::size(names); ++i)
        EXPECT_TRUE(lines[i + 1].starts_with(names[i])) << lines[i + 1];
}

// Points for many blocks, as the lines of a file: of several lengths, a long name among
// them, with comments, blank lines and both line endings, so that blocks end anywhere.
std::vector<std::string> ManyLines(int points)
{
    std::vector<std::string> lines;
    for (int i = 0; i < points; ++i) {
        char line[80];
        std::snprintf(line, sizeof line, "P%d 46.%d 25.%d %d%s", i, 1000 + i * 7 % 9000, i % 997, i % 300,
                      i % 3 ? "" : "\r");
        lines.push_back(line);
        // One extra point, so a file made for n points holds n + 1. Its name of over 200
        // characters makes a line longer than the small blocks.
        if (i == points / 2)
            lines.push_back("Long" + std::string(200, 'n') + " 46.5 25.5 12.25");
        if (i % 50 == 7)
            lines.push_back("# a comment");
        if (i % 77 == 3)
            lines.push_back("");
    }
    return lines;
}

// Ends each line with LF, the last one too; a test that wants an open last line adds it after
// this.
std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// The byte order mark is known only once the last name is: a UTF-8 name beyond ASCII at the
// end of a long file gives it, on any number of threads and in reads of any size; one in code
// page 1250, or letters beyond ASCII only in a comment, give none, and so does a UTF-8 name
// early in a file whose last comment is in code page 1250. The input is read once for it.
TEST(ConvertFileTest, TheLastNameDecidesTheByteOrderMark)
{
    const std::string points = Joined(ManyLines(3000));  // and a long line
    const struct Case {
        const char* what;
        std::string input;
        bool mark;
        std::size_t lines;  // the header and a line a point
    } cases[] = {
        {"a UTF-8 name last", points + "Bra\xC8\x99ov 45.6 25.6\n", true, 3003},
        {"a code page 1250 name last", points + "Bra\xBAov 45.6 25.6\n", false, 3003},
        {"UTF-8 letters in a comment", "# Bra\xC8\x99ov\n" + points, false, 3002},
        {"ASCII alone", points, false, 3002},
        {"a UTF-8 name first, code page 1250 in the last comment",
         "Bra\xC8\x99ov 45.6 25.6\n" + points + "# Bra\xBAov\n", false, 3003},
        {"UTF-8 names first and last", "Bra\xC8\x99ov 45.6 25.6\n" + points + "Bra\xC8\x99ov 45.6 25.6\n", true, 3004},
    };
    for (const Case& c : cases) {
        for (auto [threads, block] : {std::pair{1u, 4096}, std::pair{3u, 4096}, std::pair{1u, 1}, std::pair{3u, 7}}) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << threads << " threads, reads of " << block);
            Machine machine;
            machine.block = static_cast<std::size_t>(block);
            machine.threads = StdThreads(threads, 4096);
            machine.files = {{L"m.mtr", Stereo70}, {L"in.coo", c.input}};
            ASSERT_EQ(machine.Run(ConvertRequest()), 0) << testing::PrintToString(machine.notices.back().second);
            const std::string& csv = machine.files[L"out.csv"];
            EXPECT_EQ(csv.starts_with(Utf8ByteOrderMark), c.mark);
            EXPECT_TRUE(csv.substr(c.mark ? Utf8ByteOrderMark.size() : 0).starts_with("Name,N,E,H\r\n"));
            EXPECT_EQ(Lines(csv).size(), c.lines);
            EXPECT_EQ(machine.streamed, 1);
        }
    }
}

// The figures before the done notice, checked to be progress notices.
std::vector<int> Figures(const Machine& machine)
{
    std::vector<int> figures;
    // The last notice is left out, be it done or an error, and a Machine without notices gives no
    // figures.
    for (std::size_t i = 0; i + 1 < machine.notices.size(); ++i) {
        EXPECT_EQ(machine.notices[i].second, ProgressKeyword);
        figures.push_back(machine.notices[i].first);
    }
    return figures;
}

// On any number of threads and in blocks of any size, down to one line each (every line
// longer than a block), one block for the whole file or one byte short of it, a conversion
// writes the bytes it writes on one thread, and gives each progress figure at most once,
// rising to 100 before the done notice.
TEST(ConvertFileOnThreadsTest, WritesTheBytesOfOneThread)
{
    const std::string model = ReadFile(VELQUOR_SAMPLE_DIR "/_Models/ETRS89 (phi,lambda,h) - Stereo '70 (N,E,H).mtr");
    const std::string golden = ReadFile(VELQUOR_TEST_DATA "/TestFile.reversed.csv");
    const std::string sample = ReadFile(VELQUOR_SAMPLE_DIR "/_Points/TestFile.coo");
    const std::string list = ReadFile(VELQUOR_TEST_DATA "/Spreadsheet.csv");
    const std::string listGolden = ReadFile(VELQUOR_TEST_DATA "/Spreadsheet.reversed.csv");
    struct Case {
        const char* name;
        std::string input;
        bool reversed;
        const std::string* golden = nullptr;  // what one thread writes, where a file says it
        RegionalSigns signs = English;
    } cases[] = {
        {"one line", "P1 46.1 25.1 100", false},
        {"two lines", "P1 46.1 25.1 100\nP2 46.2 25.2\n", false},
        {"the sample", sample, true, &golden},
        {"the sample from a spreadsheet",
         "Nume;N;E;H\r\n" + InDialect(golden.substr(golden.find('\n') + 1), {';', ','}), false},
        {"a spreadsheet's list with codes", list, true, &listGolden, Romanian},
        {"a header and a thousand points", "Name N E H\n" + Joined(ManyLines(1000)), false},
        {"a byte order mark and a thousand points", "\xEF\xBB\xBF" + Joined(ManyLines(1000)), false},
    };
    for (const Case& c : cases) {
        Machine one;
        one.signs = c.signs;
        one.files = {{L"m.mtr", c.reversed ? model : std::string(Stereo70)}, {L"in.coo", c.input}};
        ASSERT_EQ(one.Run(ConvertRequest(c.reversed)), 0) << c.name;
        const std::string expected = one.files[L"out.csv"];
        if (c.golden) {
            EXPECT_EQ(expected, *c.golden);
        }
        const std::size_t afterFirst = c.input.size() - c.input.find('\n') - 1;
        for (unsigned threads : {2u, 3u, 8u}) {
            for (std::size_t block : {std::size_t{1}, std::size_t{37}, afterFirst, afterFirst - 1, std::size_t{4096}}) {
                SCOPED_TRACE(testing::Message() << c.name << ", " << threads << " threads, blocks of " << block);
                Machine machine;
                machine.threads = StdThreads(threads, block);
                machine.signs = c.signs;
                machine.block = 1000;
                machine.files = one.files;
                machine.files.erase(L"out.csv");
                ASSERT_EQ(machine.Run(ConvertRequest(c.reversed)), 0);
                EXPECT_EQ(machine.files[L"out.csv"], expected);
                ASSERT_EQ(machine.notices.back(), std::make_pair(0, std::wstring(DoneKeyword)));
                const std::vector<int> figures = Figures(machine);
                ASSERT_FALSE(figures.empty());
                EXPECT_EQ(figures.back(), 100);
                EXPECT_TRUE(std::adjacent_find(figures.begin(), figures.end(), std::greater_equal<int>()) ==
                            figures.end())
                    << "rising, each once: " << testing::PrintToString(figures);
            }
        }
    }
}

// The program's own sizes: a file of 2,000 points starts no thread; one of 1 MiB and more
// goes in blocks on every thread, and its figures come every one, as on one thread.
TEST(ConvertFileOnThreadsTest, ThreadsForLargeFilesOnlyWithEveryFigure)
{
    for (int points : {2000, 42000}) {
        SCOPED_TRACE(testing::Message() << points << " points");
        const std::string input = Joined(ManyLines(points));
        // Uses the default threshold, so the test follows it if it changes; the check after it
        // then tells when the two point counts no longer lie on either side of it.
        const bool large = input.size() >= Threads{}.from;
        ASSERT_EQ(large, points > 2000);
        Machine machine;
        machine.threads = StdThreads(4, Threads{}.block, Threads{}.from);
        int started = 0;
        // The capture copies the old start function before the new one is assigned, so the wrapper
        // calls the real one and not itself. It only counts and passes the work on.
        machine.threads.start = [&, start = machine.threads.start](std::function<void()> work) {
            ++started;
            return start(std::move(work));
        };
        machine.block = 1 << 16;
        machine.files = {{L"m.mtr", Stereo70}, {L"in.coo", input}};
        ASSERT_EQ(machine.Run(ConvertRequest()), 0);
        // Asked for 4 threads, the large file must start all of them and the small one none.
        EXPECT_EQ(started, large ? 4 : 0);
        std::vector<int> every(101);
        std::iota(every.begin(), every.end(), 0);
        EXPECT_EQ(Figures(machine), every);
        // The points asked for, the one with the long name and the header.
        EXPECT_EQ(Lines(machine.files[L"out.csv"]).size(), static_cast<std::size_t>(points) + 2);
    }
}

// However the lines fall into blocks and onto threads, the first faulty line of the file is
// the one reported, at its line, and nothing is written: a fault in the first block, in the
// last, a point that cannot be converted, faults in several blocks, and a source that fails
// after a fault or with none before it.
TEST(ConvertFileOnThreadsTest, TheFirstFaultyLineIsReportedAndNothingWritten)
{
    const std::vector<std::string> good = ManyLines(400);
    // Replaces whole lines by index, so the number of lines stays the same and index n is line n +
    // 1 in the error. The copy leaves the good lines as they are for the next case.
    auto with = [&](std::vector<std::pair<std::size_t, std::string>> faults) {
        std::vector<std::string> lines = good;
        for (auto& [at, line] : faults)
            lines[at] = line;
        return Joined(lines);
    };
    const std::size_t last = good.size() - 1;
    const std::wstring lastLine = std::to_wstring(good.size());
    struct Case {
        const char* name;
        std::string input;
        std::size_t unreadableAfter;
        Fault fault;
        std::wstring text;
    } cases[] = {
        {"the second line, the first of the blocks", with({{1, "P 46.1 x 100"}}), std::string::npos, Fault::InputFormat,
         L"in.coo, line 2: 'x' is not a number"},
        {"the last line", with({{last, "P 46.1"}}), std::string::npos, Fault::InputFormat,
         L"in.coo, line " + lastLine + L": expected a name and two or three numbers"},
        {"the last line, without a line end", Joined(good) + "P 46.1", std::string::npos, Fault::InputFormat,
         L"in.coo, line " + std::to_wstring(good.size() + 1) + L": expected a name and two or three numbers"},
        {"a point off the map", with({{200, "North 95 25 0"}}), std::string::npos, Fault::PointNotConverted,
         L"in.coo, line 201: the point North cannot be converted with this model."},
        {"faults in several blocks", with({{300, "Q 46 25 x"}, {120, "R 46.1 y 100"}, {last, "S 46 25 z"}}),
         std::string::npos, Fault::InputFormat, L"in.coo, line 121: 'y' is not a number"},
        {"a fault, then a failing source", with({{30, "Q 46 25 x"}}), Joined(good).size() / 2, Fault::InputFormat,
         L"in.coo, line 31: 'x' is not a number"},
        {"a failing source", Joined(good), Joined(good).size() / 2, Fault::InputUnreadable,
         L"in.coo: the coordinate file cannot be read."},
    };
    for (const Case& c : cases) {
        for (unsigned threads : {2u, 5u}) {
            // One byte gives a block to each line, and 1 << 20 puts all the lines into one, so the
            // faults of a case fall into different blocks or into the same one.
            for (std::size_t block : {1, 64, 1000, 1 << 20}) {
                SCOPED_TRACE(testing::Message() << c.name << ", " << threads << " threads, blocks of " << block);
                Machine machine;
                machine.threads = StdThreads(threads, block);
                machine.unreadableAfter = c.unreadableAfter;
                machine.files = {{L"m.mtr", Stereo70}, {L"in.coo", c.input}};
                EXPECT_EQ(machine.Run(ConvertRequest()), static_cast<int>(c.fault));
                ASSERT_FALSE(machine.notices.empty());
                EXPECT_EQ(machine.notices.back(), std::make_pair(static_cast<int>(c.fault), c.text));
                const std::vector<int> figures = Figures(machine);
                EXPECT_TRUE(std::adjacent_find(figures.begin(), figures.end(), std::greater_equal<int>()) ==
                            figures.end());
                // There may be no figures at all if the fault comes early, but 100 must not be
                // among them.
                EXPECT_TRUE(figures.empty() || figures.back() < 100);
                EXPECT_FALSE(machine.files.contains(L"out.csv"));
                EXPECT_EQ(machine.outputsOpenAtLastNotice, 0);
            }
        }
    }
}

}  // namespace
}  // namespace velquor
