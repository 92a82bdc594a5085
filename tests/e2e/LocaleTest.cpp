// The program as a user with another ANSI code page meets it: Romanian settings (code page
// 1250, "," as decimal separator, ";" as list separator) or Japanese ones (code page 932),
// with folders named in letters the code page lacks. The run's locale is the one VODAVA_WINE_LOCALE names, in which
// the Wine wrapper starts the driver, and each test checks that it is in force.

#include "PickerTest.h"
#include "ReferenceOutput.h"

#include "platform/AnsiText.h"
#include "platform/Environment.h"
#include "platform/UserLocale.h"
#include "tests/SpreadsheetView.h"
#include "velquor/files/Utf8.h"
#include "velquor/files/tests/ReadPoints.h"

#include <algorithm>
#include <filesystem>

namespace {

struct LocaleCase {
    const wchar_t* name;
    UINT codePage;
    wchar_t decimalSeparator;
    wchar_t otherSeparator;  // which groups the digits
    wchar_t listSeparator;
    // The sample's CSV, as a spreadsheet of these settings reads it: its header and first point.
    const char* sampleFirstLines;
    // Folders with letters the code page has no byte for: s and t with a comma below (and
    // more), and in code page 932 a letter whose second byte is "\".
    const wchar_t* folder;
    const wchar_t* typedName;
};

const LocaleCase Locales[] = {
    {L"ro_RO", 1250, L',', L'.', L';', "Name;phi;lambda;h\r\nBUCURESTI_01;44,430078151;26,100852637;107,110\r\n",
     L"\u0218tefan\\M\u0103sur\u0103tori \u0219i Proiec\u021Bii \u021A", L"Ie\u0219ire \u021A\u0218.csv"},
    {L"ja_JP", 932, L'.', L',', L',', "Name,phi,lambda,h\r\nBUCURESTI_01,44.430078151,26.100852637,107.110\r\n",
     L"\u8868\\Proiec\u021Bii \u0219i \u0103", L"\u8868 Ie\u0219ire \u021B.csv"},
};

const LocaleCase& ThisRunsLocale()
{
    std::wstring value = EnvironmentVariable(L"VODAVA_WINE_LOCALE");
    for (const LocaleCase& locale : Locales)
        if (locale.name == value)
            return locale;
    throw std::runtime_error("VODAVA_WINE_LOCALE names no locale of these tests");
}

class LocaleTest : public PickerTest {
protected:
    LocaleTest() : PickerTest(ThisRunsLocale().folder), locale(ThisRunsLocale()) {}

    void SetUp() override
    {
        // The program inherits the driver's locale: a result counts only where it is the one asked for.
        ASSERT_EQ(GetACP(), locale.codePage) << "the run's locale is not in force";
        ASSERT_EQ(UserLocaleText(LOCALE_SLIST), std::wstring(1, locale.listSeparator));
        ASSERT_EQ(UserLocaleText(LOCALE_SDECIMAL), std::wstring(1, locale.decimalSeparator));
    }

    // How a spreadsheet of these settings opens a CSV with a double click.
    SpreadsheetSettings Spreadsheet() const
    {
        return {locale.listSeparator, locale.decimalSeparator, locale.otherSeparator, AnsiToWide};
    }

    // Types a text by hand into a path field, in place of what it holds.
    void TypeInto(int id, const std::wstring& text) const
    {
        ASSERT_TRUE(app->Activate());
        app->MouseClick(Control(id), {3, 3});
        ASSERT_TRUE(WaitUntil([&] { return app->Focus() == Control(id); }));
        app->SetText(Control(id), L"");
        app->Type(text);
        ASSERT_TRUE(WaitUntil([&] { return Text(id) == text; })) << "the field reads " << Text(id);
    }

    // Converts `list`, saved as NAME.csv among the sample's points, with "Convert file" and the
    // reference converter into NAME convertite.csv: `csv` is what that conversion wrote, `plain`
    // what the converter writes for the same points listed plainly (`plainList`).
    void ConvertInWindow(const std::wstring& name, const std::string& list, const std::string& plainList,
                         std::string& csv, std::string& plain)
    {
        const std::wstring folder = Above() + L"\\_Points\\";
        const std::wstring input = folder + name + L".csv";
        const std::wstring output = folder + name + L" convertite.csv";
        WriteBytes(input, list);
        WriteBytes(folder + L"plain.coo", plainList);
        Start(StartOptions(referenceConverterFolder));
        SetText(IdLabeledEditInp, input);
        SetText(IdLabeledEditOutCsv, output);

        app->Click(Control(IdButtonConvert));
        MessageBoxSeen box = app->WaitForMessageBox(60s);
        ASSERT_TRUE(box.window);
        EXPECT_EQ(box.text, L"Velquor conversion done.");
        ASSERT_TRUE(app->Answer(box.window, IDOK));

        std::optional<std::string> written = ReadBytes(output);
        ASSERT_TRUE(written);
        std::optional<std::string> expected = ExpectedOutput({.kind = velquor::RequestKind::ConvertFile,
                                                              .modelFile = DefaultModelFile(),
                                                              .modelIndex = 1,
                                                              .reversed = true,
                                                              .input = folder + L"plain.coo",
                                                              .output = output,
                                                              .window = 0});
        ASSERT_TRUE(expected);
        csv = std::move(*written);
        plain = std::move(*expected);
    }

    const LocaleCase& locale;
};

// The working directory itself lies below such a folder.
TEST_F(LocaleTest, StartUpInAFolderWithSuchLettersExpandsTheDefaults)
{
    Start();
    EXPECT_EQ(Text(IdLabeledEditMtr), DefaultModelFile());
    EXPECT_EQ(Text(IdLabeledEditInp), DefaultCoordInput());
    EXPECT_EQ(Text(IdLabeledEditOutCsv), DefaultCoordOutput());
    EXPECT_EQ(Text(IdLabeledEditCooEnts), DefaultEntitiesInput());
    EXPECT_EQ(Text(IdLabeledEditOutKmz), DefaultEntitiesOutput());
}

TEST_F(LocaleTest, PicksAndTypedPathsReachTheConverterLetterForLetter)
{
    std::wstring folder = scratch.Folder(std::wstring(locale.folder) + L"\\Date");
    std::wstring model = scratch.File(std::wstring(locale.folder) + L"\\Date\\Model \u0219.mtr");
    std::wstring points = scratch.File(std::wstring(locale.folder) + L"\\Date\\Puncte \u021B.CSV");
    std::wstring entities = scratch.File(std::wstring(locale.folder) + L"\\Date\\Entit\u0103\u021Bi.coo");
    Start();

    for (auto [button, path] :
         {std::pair{IdButtonSelMtr, model}, {IdButtonSelCoo, points}, {IdButtonSelCooEnts, entities}}) {
        HWND dialog = OpenPicker(button);
        ASSERT_NE(dialog, nullptr);
        Choose(dialog, path);
    }
    std::wstring pointsOutput = folder + L"\\Puncte \u021B (1).csv";
    std::wstring entitiesOutput = folder + L"\\Entit\u0103\u021Bi.kmz";
    ASSERT_TRUE(WaitUntil([&] { return Text(IdLabeledEditOutKmz) == entitiesOutput; }));
    EXPECT_EQ(Text(IdLabeledEditMtr), model);
    EXPECT_EQ(Text(IdLabeledEditInp), points);
    EXPECT_EQ(Text(IdLabeledEditOutCsv), pointsOutput);
    EXPECT_EQ(Text(IdLabeledEditCooEnts), entities);

    app->Click(Control(IdButtonConvToKmz));
    // Two converters started at once may log in either order: the second starts after the first has.
    ASSERT_EQ(WaitForConverter(1).starts.size(), 1u);
    std::wstring typedOutput = folder + L"\\" + locale.typedName;
    TypeInto(IdLabeledEditOutCsv, typedOutput);
    app->Click(Control(IdButtonConvert));

    ConverterLog log = WaitForConverter(2);
    ASSERT_EQ(log.starts.size(), 2u);
    EXPECT_EQ(log.starts[0].parameters, Quoted({L"/D", model, L"1", entities, L"F", entitiesOutput, L"F"}));
    EXPECT_EQ(log.starts[1].parameters,
              Quoted({L"/F", model, L"1", L"T", points, typedOutput, L"F", HandleArgument(app->Window())}));
}

TEST_F(LocaleTest, ModelIndexTakesTheLocalesDecimalSeparatorOnly)
{
    Start();
    HWND field = Control(IdSpinEditMidx);
    ASSERT_TRUE(app->Activate());
    app->MouseClick(field, {3, 3});
    ASSERT_TRUE(WaitUntil([&] { return app->Focus() == field; }));
    app->SetText(field, L"");
    app->Type(std::wstring{L'1', locale.otherSeparator, locale.decimalSeparator, L'5'});
    std::wstring expected{L'1', locale.decimalSeparator, L'5'};
    EXPECT_TRUE(WaitUntil([&] { return app->Text(field) == expected; })) << "the field reads " << app->Text(field);
}

// The CSV is written for this user's spreadsheet: with Romanian settings it is split at ";"
// and has decimal commas, and opened with a double click it is a table of the points.
TEST_F(LocaleTest, TheReferenceConverterConvertsASampleInSuchAFolder)
{
    ASSERT_NO_FATAL_FAILURE(PlaceReferenceConverter());
    Start(StartOptions(referenceConverterFolder));

    app->Click(Control(IdButtonConvert));
    MessageBoxSeen box = app->WaitForMessageBox(60s);
    ASSERT_TRUE(box.window);
    EXPECT_EQ(box.text, L"Velquor conversion done.");
    ASSERT_TRUE(app->Answer(box.window, IDOK));

    std::optional<std::string> csv = ReadBytes(DefaultCoordOutput());
    ASSERT_TRUE(csv) << "no CSV beside the input in the folder with such letters";
    std::optional<std::string> expected = ExpectedOutput({.kind = velquor::RequestKind::ConvertFile,
                                                          .modelFile = DefaultModelFile(),
                                                          .modelIndex = 1,
                                                          .reversed = true,
                                                          .input = DefaultCoordInput(),
                                                          .output = DefaultCoordOutput(),
                                                          .window = 0});
    ASSERT_TRUE(expected);
    EXPECT_EQ(*csv, *expected);
    EXPECT_EQ(csv->substr(0, std::string_view(locale.sampleFirstLines).size()), locale.sampleFirstLines);
    const auto points = velquor::ParseCoordinates(*csv);
    ASSERT_TRUE(std::holds_alternative<std::vector<velquor::NamedPoint>>(points));
    EXPECT_TRUE(IsTableOfPoints(OpenAsSpreadsheet(*csv, Spreadsheet()), {L"Name", L"phi", L"lambda", L"h"},
                                TableOf(std::get<std::vector<velquor::NamedPoint>>(points), AnsiToWide), 1e-9));
}

// A point list as a spreadsheet with Romanian settings exports it: a header row, ";" between
// the fields and decimal commas, in code page 1250, with s and t with a cedilla in its names.
// The CSV is the one of the same points listed plainly, in this user's dialect, and it opens
// as a table of them.
TEST_F(LocaleTest, TheReferenceConverterGivesASpreadsheetsListBackInTheUsersDialect)
{
    ASSERT_NO_FATAL_FAILURE(PlaceReferenceConverter());
    struct Row {
        std::string name;
        std::vector<std::string> values;
    } rows[] = {
        {"Pia\xFE"
         "a_Bucure\xBAti",
         {"326186.828", "587768.179", "70.769"}},
        {"\xAA"
         "coala_\xDE"
         "\xE3rii",
         {"586273.005", "394898.618", "340.484"}},
        {"CLUJ_02", {"587112.51", "393265.1"}},
    };
    std::string spreadsheet = "Nume;N;E;H\r\n";
    std::string plain;
    for (const Row& row : rows) {
        spreadsheet += row.name;
        plain += row.name;
        for (const std::string& value : row.values) {
            std::string comma = value;
            std::replace(comma.begin(), comma.end(), '.', ',');
            spreadsheet += ";" + comma;
            plain += " " + value;
        }
        spreadsheet += "\r\n";
        plain += "\n";
    }
    std::string csv, expected;
    ASSERT_NO_FATAL_FAILURE(ConvertInWindow(L"Puncte \u0219i \u021B", spreadsheet, plain, csv, expected));
    const auto separator = static_cast<char>(locale.listSeparator);
    const std::string start = std::string("Name") + separator + "phi" + separator + "lambda" + separator +
                              "h\r\nPia\xFE"
                              "a_Bucure\xBAti" +
                              separator + "44" + static_cast<char>(locale.decimalSeparator);
    ASSERT_EQ(expected.rfind(start, 0), 0u) << expected;
    EXPECT_EQ(csv, expected);
    const auto converted = velquor::ParseCoordinates(csv);
    ASSERT_TRUE(std::holds_alternative<std::vector<velquor::NamedPoint>>(converted));
    EXPECT_TRUE(IsTableOfPoints(OpenAsSpreadsheet(csv, Spreadsheet()), {L"Name", L"phi", L"lambda", L"h"},
                                TableOf(std::get<std::vector<velquor::NamedPoint>>(converted), AnsiToWide), 1e-9));
}

// A list as Notepad saves it, UTF-8 without a byte order mark, of names with s and t with a
// comma below, long enough that its CSV is written in several blocks: the CSV begins with
// the mark, which the converter puts before them once the last name is written, and opens as
// a table of the points with their names.
TEST_F(LocaleTest, TheReferenceConverterMarksTheCsvOfALongUtf8List)
{
    ASSERT_NO_FATAL_FAILURE(PlaceReferenceConverter());
    std::string list;
    for (int i = 0; i < 40000; ++i)
        list += "Borna_\xC8\x98"
                "an\xC8\x9B_" +
                std::to_string(i) + " " + std::to_string(326000 + i % 997) + ".5 " + std::to_string(587000 + i % 991) +
                ".25 " + std::to_string(70 + i % 89) + "\r\n";
    std::string csv, expected;
    ASSERT_NO_FATAL_FAILURE(ConvertInWindow(L"Borne \u0219i \u021B UTF-8", list, list, csv, expected));
    ASSERT_GT(csv.size(), std::size_t{2} << 20);
    ASSERT_EQ(csv.rfind(std::string("\xEF\xBB\xBF"
                                    "Name") +
                            static_cast<char>(locale.listSeparator) + "phi",
                        0),
              0u);
    EXPECT_EQ(csv, expected);
    const auto points = velquor::ParseCoordinates(csv);
    ASSERT_TRUE(std::holds_alternative<std::vector<velquor::NamedPoint>>(points));
    const std::vector<SheetPoint> table =
        TableOf(std::get<std::vector<velquor::NamedPoint>>(points), velquor::WidenUtf8);
    ASSERT_EQ(table.size(), 40000u);
    EXPECT_EQ(table.back().name, L"Borna_\u0218an\u021B_39999");
    EXPECT_TRUE(
        IsTableOfPoints(OpenAsSpreadsheet(csv, Spreadsheet()), {L"Name", L"phi", L"lambda", L"h"}, table, 1e-9));
}

// A surveyor's list as such a spreadsheet keeps it: names with spaces, one holding the
// separator in quotes, a code column with its header, an empty row, empty cells at the ends
// and a point without a height. The window converts it, and the CSV, in this user's dialect,
// comes back with the codes after the values, which are those of the same points named
// plainly.
TEST_F(LocaleTest, TheReferenceConverterCarriesASpreadsheetListsCodes)
{
    ASSERT_NO_FATAL_FAILURE(PlaceReferenceConverter());
    struct Row {
        std::string name, plainName, north, east, height, code;
    } rows[] = {
        {"Pia\xFE"
         "a Unirii 1",
         "P1", "326186,828", "587768,179", "70,769", "born\xE3"},
        {"Col\xFE cas\xE3; gard", "P2", "586273,005", "394898,618", "", "gard"},
        {"Borna 12", "P3", "587112,51", "393265,1", "340,484", ""},
    };
    const auto separator = static_cast<char>(locale.listSeparator);
    // A name is quoted where it holds the separator.
    auto field = [&](const std::string& name) {
        return name.find_first_of(std::string(1, separator) + "\"") == std::string::npos ? name : '"' + name + '"';
    };
    std::string spreadsheet = "Nume;N;E;H;Cod;;\r\n";
    std::string plain;
    for (const Row& row : rows) {
        const std::string name = row.name.find(';') == std::string::npos ? row.name : '"' + row.name + '"';
        spreadsheet += name + ";" + row.north + ";" + row.east + ";" + row.height + ";" + row.code + ";;\r\n";
        if (&row == &rows[0])
            spreadsheet += ";;;;;;\r\n";
        std::string values = row.north + " " + row.east + " " + row.height;
        std::replace(values.begin(), values.end(), ',', '.');
        plain += row.plainName + " " + values + "\n";
    }
    std::string csv, converted;
    ASSERT_NO_FATAL_FAILURE(ConvertInWindow(L"Borne \u0219i coduri", spreadsheet, plain, csv, converted));
    // The plain list's CSV, its names the list's, its codes after.
    std::string expected =
        std::string("Name") + separator + "phi" + separator + "lambda" + separator + "h" + separator + "Cod\r\n";
    std::size_t at = converted.find("\r\n") + 2;
    for (const Row& row : rows) {
        const std::size_t end = converted.find("\r\n", at);
        const std::string values = converted.substr(at + row.plainName.size(), end - at - row.plainName.size());
        expected += field(row.name) + values + separator + row.code + "\r\n";
        at = end + 2;
    }
    ASSERT_EQ(at, converted.size());
    EXPECT_EQ(csv, expected);
}

}  // namespace
