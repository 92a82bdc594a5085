/*
 * Feeds small model texts to the parser and compares either the model it builds or the one problem
 * it reports. Most texts come from `Base`, a valid model of 21 lines, through `Edited`, which
 * replaces, drops or inserts lines so that the expected line number can be counted by hand. Tests
 * of good text go through `Parsed`, which asks for model 1 and fails with the parser's own
 * message. Tests of bad text look at the `ModelError` directly, its line and its exact wording. A
 * few tests also run the finished conversion, to show that the parsed values take effect and
 * aren't merely stored.
 */
#include "velquor/geodesy/ModelText.h"

#include "ProjTesting.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace velquor {
namespace {

// A valid model, one keyword a line; the numbers in the comments are the lines.
const std::vector<std::string> Base = {
    "model Test",                                // 1
    "first A",                                   // 2
    "ellipsoid GRS80",                           // 3
    "coordinates geographic",                    // 4
    "second B",                                  // 5
    "ellipsoid Krassowsky 1940",                 // 6
    "coordinates oblique-stereographic",         // 7
    "lat0 46",                                   // 8
    "lon0 25",                                   // 9
    "k0 0.99975",                                // 10
    "fe 500000",                                 // 11
    "fn 400000",                                 // 12
    "order E N",                                 // 13
    "helmert second-to-first coordinate-frame",  // 14
    "tx 2.3287",                                 // 15
    "ty -147.0425",                              // 16
    "tz -92.0802",                               // 17
    "rx 0.3092483",                              // 18
    "ry -0.32482185",                            // 19
    "rz -0.49729934",                            // 20
    "ds 5.68906266",                             // 21
};

// The base text with its line `line` replaced (by nothing, when there is no `replacement`).
std::string Edited(int line, const std::optional<std::string>& replacement)
{
    std::string text;
    for (int k = 1; k <= static_cast<int>(Base.size()); ++k) {
        if (k != line)
            text += Base[k - 1] + "\n";
        else if (replacement)
            text += *replacement + "\n";
    }
    return text;
}

// Lets a test pass `nullptr` for "leave the line out". The null has to become an empty optional
// here, because building a `std::string` from a null pointer is undefined. For a literal `nullptr`
// this overload wins, as it needs no user-defined conversion.
std::string Edited(int line, const char* replacement)
{
    return Edited(line, replacement ? std::optional<std::string>(replacement) : std::nullopt);
}

// Returns the first model of a text that is expected to be valid. The text is only viewed, so a
// temporary string passed in must live until the call ends, which it does within one full
// expression.
Model Parsed(std::string_view text)
{
    auto parsed = SelectModel(text, 1, Database());
    // `ADD_FAILURE` is used because the fatal assertions return without a value and so can't stand
    // in a function that returns a `Model`. After a parse error the `std::get` below throws, which
    // ends the test with the message already recorded.
    if (const auto* error = std::get_if<ModelError>(&parsed))
        ADD_FAILURE() << "line " << error->line << ": " << error->problem;
    return std::get<Model>(std::move(parsed));
}

TEST(ModelText, ReadsEveryPartOfAModel)
{
    const Model model = Parsed(Edited(0, nullptr));
    EXPECT_EQ(model.name, "Test");
    EXPECT_EQ(model.first.name, "A");
    // GRS80 is GRS 1980's name of old.
    EXPECT_EQ(model.first.ellipsoid.name, "GRS 1980");
    // The comparisons of doubles are exact on purpose: a decimal in the text must give the same
    // double as the same decimal in the source, with no arithmetic in between. The axis and the
    // flattening aren't in the text at all; they come with the ellipsoid's name.
    EXPECT_EQ(model.first.ellipsoid.a, 6378137.0);
    EXPECT_EQ(model.first.ellipsoid.inverseFlattening, 298.257222101);
    EXPECT_EQ(model.first.coordinates, Coordinates::Geographic);
    EXPECT_EQ(model.second.name, "B");
    EXPECT_EQ(model.second.ellipsoid.name, "Krassowsky 1940");
    EXPECT_EQ(model.second.ellipsoid.a, 6378245.0);
    EXPECT_EQ(model.second.ellipsoid.inverseFlattening, 298.3);
    EXPECT_EQ(model.second.coordinates, Coordinates::ObliqueStereographic);
    const ProjectionParameters& p = model.second.parameters;
    EXPECT_EQ(p.lat0, 46.0);
    EXPECT_EQ(p.lon0, 25.0);
    EXPECT_EQ(p.k0, 0.99975);
    EXPECT_EQ(p.fe, 500000.0);
    EXPECT_EQ(p.fn, 400000.0);
    EXPECT_EQ(model.second.order, AxisOrder::EastNorth);
    // The two words after "helmert" end up in separate fields, the direction here and the
    // convention in `coordinateFrame`.
    EXPECT_EQ(model.change, DatumChange::Helmert);
    EXPECT_EQ(model.direction, HelmertDirection::SecondToFirst);
    // The parameters are kept as written, with their convention.
    EXPECT_TRUE(model.coordinateFrame);
    EXPECT_EQ(model.helmert.tx, 2.3287);
    EXPECT_EQ(model.helmert.ty, -147.0425);
    EXPECT_EQ(model.helmert.tz, -92.0802);
    EXPECT_EQ(model.helmert.rx, 0.3092483);
    EXPECT_EQ(model.helmert.ry, -0.32482185);
    EXPECT_EQ(model.helmert.rz, -0.49729934);
    EXPECT_EQ(model.helmert.ds, 5.68906266);
}

TEST(ModelText, PositionVectorParametersAndTheOtherDirectionAreKeptAsWritten)
{
    const Model model = Parsed(Edited(14, "helmert first-to-second position-vector"));
    EXPECT_EQ(model.direction, HelmertDirection::FirstToSecond);
    EXPECT_FALSE(model.coordinateFrame);
    EXPECT_EQ(model.helmert.rx, 0.3092483);
    EXPECT_EQ(model.helmert.rz, -0.49729934);
}

TEST(ModelText, CommentsBlankLinesLineEndsAndIndentationDoNotMatter)
{
    // The text opens with a UTF-8 byte order mark directly before a comment, and its lines end in
    // CR LF. The mark has to be skipped, or the "#" would no longer be the first character of its
    // line.
    std::string text = "\xEF\xBB\xBF# a model file\r\n\r\n";
    // Every keyword line gets a tab and blanks before it and a blank before the CR, then an
    // indented comment and an empty line. A CR or blank left on the end would become part of a
    // name or spoil a number.
    for (const std::string& line : Base)
        text += "\t  " + line + " \r\n   # between\r\n\r\n";
    const Model model = Parsed(text);
    const Model plain = Parsed(Edited(0, nullptr));
    EXPECT_EQ(model.name, plain.name);
    EXPECT_EQ(model.second.ellipsoid.name, plain.second.ellipsoid.name);
    EXPECT_EQ(model.second.parameters.k0, 0.99975);
    EXPECT_EQ(model.helmert.ds, plain.helmert.ds);
    const Point3 point = {45.5, 24.5, 100.0};
    // Both models hold the same parameters and so do the same arithmetic, which is why the results
    // can be compared exactly, without a tolerance.
    EXPECT_EQ(Made(model).Forward(point), Made(plain).Forward(point));
}

TEST(ModelText, HelmertNoneIsNoDatumChange)
{
    // The first system is written out anew because `Base` gives it GRS80. With Krassowsky 1940 on
    // both sides nothing but the projection is left to act on the point.
    std::string text = "model Test\nfirst A\nellipsoid Krassowsky 1940\n";
    for (int k = 4; k <= 13; ++k)
        text += Base[k - 1] + "\n";
    text += "helmert none\n";
    const Model model = Parsed(text);
    // On one datum and one ellipsoid, the projection's origin lands on the false
    // coordinates, east first, at its own height.
    EXPECT_EQ(model.change, DatumChange::None);
    // The point is the projection's own origin, lat0 46 and lon0 25, so the expected grid values
    // are simply fe and fn from the text. They differ, 500000 and 400000, so a swap of the axes
    // would show.
    const std::optional<Point3> origin = Made(model).Forward({46.0, 25.0, 7.0});
    ASSERT_TRUE(origin);
    EXPECT_NEAR((*origin)[0], 500000.0, 1e-6);
    EXPECT_NEAR((*origin)[1], 400000.0, 1e-6);
    EXPECT_NEAR((*origin)[2], 7.0, 1e-6);
    // With no datum change the parameters keep their zeros rather than holding leftover values.
    EXPECT_EQ(model.helmert.tx, 0.0);
    EXPECT_EQ(model.helmert.ds, 0.0);
}

TEST(ModelText, SeveralModelsKeepTheirOrderAndAnIndexPicksOne)
{
    std::string text;
    // `Edited(1, nullptr)` drops the "model Test" line, so that each copy of the block gets its
    // own name. Without that, every name would be followed by a second "model" line and start a
    // model with no blocks.
    for (const char* name : {"One", "Two", "Three"})
        text += "model " + std::string(name) + "\n" + Edited(1, nullptr) + "\n";
    // `models` refers into `parsed`, so the parse result needs a name to stay alive for the checks
    // below.
    const auto parsed = ParseModels(text, Database());
    const auto& models = std::get<std::vector<Model>>(parsed);
    ASSERT_EQ(models.size(), 3u);
    EXPECT_EQ(models[0].name, "One");
    EXPECT_EQ(models[1].name, "Two");
    EXPECT_EQ(models[2].name, "Three");
    EXPECT_EQ(std::get<Model>(SelectModel(text, 2, Database())).name, "Two");

    // Models are counted from 1, so 0 is out of range just as 4 is, and a negative index is shown
    // as it was given.
    struct Case {
        int index;
        const char* problem;
    };
    const Case beyond[] = {
        {4, "model 4 asked for, but the file holds 3 models"},
        {0, "model 0 asked for, but the file holds 3 models"},
        {-1, "model -1 asked for, but the file holds 3 models"},
    };
    for (const Case& c : beyond) {
        const auto selected = SelectModel(text, c.index, Database());
        ASSERT_TRUE(std::holds_alternative<ModelError>(selected)) << c.index;
        EXPECT_EQ(std::get<ModelError>(selected).line, 0);
        EXPECT_EQ(std::get<ModelError>(selected).problem, c.problem);
    }
}

// Where a model holds: an area of use and a range of heights, before its first block.
TEST(ModelText, ReadsAnAreaOfUseAndARangeOfHeights)
{
    // A model without these lines has empty optionals, which is different from an area or range of
    // zeros.
    const Model none = Parsed(Edited(0, nullptr));
    EXPECT_FALSE(none.area);
    EXPECT_FALSE(none.heights);
    // The two lines go between "model" and "first", and `Edited(1, nullptr)` supplies the rest
    // from "first A" on. The four numbers are read as south, north, west, east, and a leading plus
    // sign is accepted.
    const Model model = Parsed("model Test\narea 43.44 48.27 20.26 +31.41\nheights -200 3000\n" + Edited(1, nullptr));
    ASSERT_TRUE(model.area);
    EXPECT_EQ(model.area->south, 43.44);
    EXPECT_EQ(model.area->north, 48.27);
    EXPECT_EQ(model.area->west, 20.26);
    EXPECT_EQ(model.area->east, 31.41);
    ASSERT_TRUE(model.heights);
    EXPECT_EQ(model.heights->lowest, -200);
    EXPECT_EQ(model.heights->highest, 3000);
    // Across 180 degrees, the west edge lies east of the east one.
    EXPECT_EQ(Parsed("model Test\narea -50 -30 165 -175\n" + Edited(1, nullptr)).area->west, 165);

    const struct Case {
        std::string line;
        std::string problem;
    } cases[] = {
        {"area 43 48 20", "'area' takes four numbers: south, north, west and east"},
        {"area 43 48 20 31 0", "'area' takes four numbers: south, north, west and east"},
        {"area 43 48 20 east", "bad number 'east'"},
        {"area 48 43 20 31", "'area' needs -90 <= south < north <= 90"},
        {"area -91 48 20 31", "'area' needs -90 <= south < north <= 90"},
        {"area 43 48 20 181", "'area' needs west and east apart, between -180 and 180"},
        {"area 43 48 20 20", "'area' needs west and east apart, between -180 and 180"},
        {"heights 3000", "'heights' takes two numbers: the lowest and the highest"},
        {"heights 3000 -200", "'heights' needs -10000000 <= lowest < highest <= 10000000"},
        {"heights -200 1e8", "'heights' needs -10000000 <= lowest < highest <= 10000000"},
        {"heights -200 nan", "bad number 'nan'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto parsed = SelectModel("model Test\n" + c.line + "\n" + Edited(1, nullptr), 1, Database());
        const auto* error = std::get_if<ModelError>(&parsed);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->line, 2);
        EXPECT_EQ(error->problem, c.problem);
    }
    for (const char* line : {"area 43 48 20 31", "heights -200 3000"}) {
        SCOPED_TRACE(line);
        auto twice =
            SelectModel("model Test\n" + std::string(line) + "\n" + line + "\n" + Edited(1, nullptr), 1, Database());
        ASSERT_TRUE(std::holds_alternative<ModelError>(twice));
        EXPECT_EQ(std::get<ModelError>(twice).line, 3);
        // Cuts the keyword out of the line for the expected message: "area" has 4 letters and
        // "heights" has 7, told apart by the first letter.
        EXPECT_EQ(std::get<ModelError>(twice).problem,
                  "'" + std::string(line).substr(0, line[0] == 'a' ? 4 : 7) + "' given twice");
        auto late = SelectModel(Edited(0, nullptr) + line + "\n", 1, Database());
        ASSERT_TRUE(std::holds_alternative<ModelError>(late));
        EXPECT_EQ(std::get<ModelError>(late).line, 22);
        EXPECT_EQ(std::get<ModelError>(late).problem, "'" + std::string(line).substr(0, line[0] == 'a' ? 4 : 7) +
                                                          "' belongs before the model's first block");
    }
}

TEST(ModelText, ReportsEachProblemWithItsLine)
{
    struct Case {
        // The line of `Base` to change, which need not be the line where the fault is reported.
        int editLine;
        std::optional<std::string> replacement;  // none: the line is left out
        int line;
        std::string problem;
    };
    const Case cases[] = {
        {6, "ellipsoid Hayford", 6, "unknown ellipsoid 'Hayford'"},
        {3, "ellipsoid grs80", 3, "unknown ellipsoid 'grs80'"},
        {3, "ellipsoid", 3, "'ellipsoid' needs a name"},
        {10, std::nullopt, 5, "the second system has no 'k0'"},
        {13, std::nullopt, 5, "the second system has no 'order'"},
        {3, std::nullopt, 2, "the first system has no 'ellipsoid'"},
        {7, "coordinates geographic", 8, "'lat0' is only for projected coordinates"},
        {20, std::nullopt, 14, "the helmert block has no 'rz'"},
        {10, "k0 0,99975", 10, "bad number '0,99975'"},
        {15, "tx 2.3287m", 15, "bad number '2.3287m'"},
        {16, "ty inf", 16, "bad number 'inf'"},
        {17, "tz nan", 17, "bad number 'nan'"},
        {18, "rx", 18, "'rx' takes one number"},
        {11, "fe 500000 0", 11, "'fe' takes one number"},
        {10, "scale 0.99975", 10, "unknown keyword 'scale'"},
        {10, "K0 0.99975", 10, "unknown keyword 'K0'"},
        {11, "k0 1", 11, "'k0' given twice"},
        {10, "k0 0", 10, "'k0' must lie between 0.9 and 1.1"},
        {10, "k0 1.2", 10, "'k0' must lie between 0.9 and 1.1"},
        {8, "lat0 90", 8, "'lat0' must lie between -89 and 89"},
        // Once every point came out as "nan" reversed.
        {8, "lat0 89.9999999", 8, "'lat0' must lie between -89 and 89"},
        {8, "lat0 -89.5", 8, "'lat0' must lie between -89 and 89"},
        {9, "lon0 -181", 9, "'lon0' must lie between -180 and 180"},
        {11, "fe 1e300", 11, "'fe' must lie between -100000000 and 100000000"},
        {12, "fn -1e9", 12, "'fn' must lie between -100000000 and 100000000"},
        {15, "tx 1e308", 15, "'tx' must lie between -10000 and 10000"},
        {17, "tz -10000.5", 17, "'tz' must lie between -10000 and 10000"},
        {18, "rx 1e300", 18, "'rx' must lie between -1000 and 1000"},
        {20, "rz -1001", 20, "'rz' must lie between -1000 and 1000"},
        // Every point came out the same.
        {21, "ds -1000000", 21, "'ds' must lie between -1000 and 1000"},
        {21, "ds 1e308", 21, "'ds' must lie between -1000 and 1000"},
        {13, "order N N", 13, "'order' must be 'N E' or 'E N'"},
        {13, "order NE", 13, "'order' must be 'N E' or 'E N'"},
        {7, "coordinates utm", 7,
         "unknown coordinates 'utm' (geographic, oblique-stereographic or transverse-mercator)"},
        {14, "helmert", 14, "'helmert' needs a direction and a convention, or 'none'"},
        {14, "helmert second-to-first", 14, "'helmert' needs a direction and a convention, or 'none'"},
        {14, "helmert backwards position-vector", 14,
         "unknown direction 'backwards' (first-to-second or second-to-first)"},
        {14, "helmert first-to-second bursa-wolf", 14,
         "unknown convention 'bursa-wolf' (position-vector or coordinate-frame)"},
        {14, "helmert none", 15, "'tx' after 'helmert none'"},
        {4, "coordinates geographic\ntx 1", 5, "'tx' belongs in a 'helmert' block"},
        {15, "lat0 46", 15, "'lat0' belongs in a 'first' or 'second' block"},
        {2, "ellipsoid GRS80", 2, "'ellipsoid' belongs in a 'first' or 'second' block"},
        {5, "first B", 5, "a second 'first' block in this model"},
        {21, "ds 5.68906266\nhelmert none", 22, "a second 'helmert' block in this model"},
        {2, "first", 2, "'first' needs the system's name"},
        {1, "model", 1, "'model' needs a name"},
        {1, "projection Test", 1, "unknown keyword 'projection'"},
        {1, "first A", 1, "'first' before the first 'model' line"},
        // A quoted field is cut and its control characters shown, so that the text stays short
        // and no NUL ends it early.
        {10, "scale" + std::string(2 << 20, 'x'), 10, "unknown keyword 'scale" + std::string(35, 'x') + "...'"},
        {15, std::string("tx 2.3287\0\0\0", 12), 15, "bad number '2.3287\\0\\0\\0'"},
        {1, std::string("\xFF\xFEm\0o\0d\0e\0l\0", 12), 1, "unknown keyword '\xFF\xFEm\\0o\\0d\\0e\\0l\\0'"},
        {6, "ellipsoid \x1B[31mRed", 6, "unknown ellipsoid '\\x1B[31mRed'"},
    };
    for (const Case& c : cases) {
        const auto parsed = ParseModels(Edited(c.editLine, c.replacement), Database());
        // Stops the test if a faulty text was accepted, since the `std::get` below would otherwise
        // throw without naming the case.
        ASSERT_TRUE(std::holds_alternative<ModelError>(parsed)) << c.problem;
        const ModelError& error = std::get<ModelError>(parsed);
        // Holds for every case, but matters for the keyword of over two million characters: the
        // message must not grow with the input it quotes.
        EXPECT_LT(error.problem.size(), 200u);
        EXPECT_EQ(error.line, c.line) << c.problem;
        EXPECT_EQ(error.problem, c.problem);
    }
}

TEST(ModelText, ReportsProblemsOfWholeModelsAndFiles)
{
    struct Case {
        std::string text;
        int line;
        const char* problem;
    };
    std::string withoutHelmert;
    for (int k = 1; k <= 13; ++k)
        withoutHelmert += Base[k - 1] + "\n";
    std::string withoutSecond;
    for (int k : {1, 2, 3, 4, 14, 15, 16, 17, 18, 19, 20, 21})
        withoutSecond += Base[k - 1] + "\n";
    const Case cases[] = {
        {"", 0, "the file holds no model"},
        {"# only comments\n\n   \n", 0, "the file holds no model"},
        {withoutHelmert, 1, "the model has no 'helmert' block"},
        // Lines count on through the file: a fault in the second model names its own line.
        {Edited(0, nullptr) + "\n" + Edited(17, "tz -92.08O2"), 39, "bad number '-92.08O2'"},
        {Edited(0, nullptr) + "model Second\n", 22, "the model has no 'first' block"},
        {withoutSecond, 1, "the model has no 'second' block"},
    };
    for (const Case& c : cases) {
        const auto parsed = ParseModels(c.text, Database());
        ASSERT_TRUE(std::holds_alternative<ModelError>(parsed)) << c.problem;
        EXPECT_EQ(std::get<ModelError>(parsed).line, c.line) << c.problem;
        EXPECT_EQ(std::get<ModelError>(parsed).problem, c.problem);
    }
}

// The lines of PROJ's models: a Transverse Mercator grid, a grid of shifts, a geoid and
// systems by their EPSG codes.
TEST(ModelText, ReadsTheLinesOfGridsGeoidsAndEpsgSystems)
{
    // Only the kind of projection changes. The lines lat0 to order that follow are the same as for
    // the stereographic one, and "order E N" gives the axes below.
    const Model tm = Parsed(Edited(7, "coordinates transverse-mercator"));
    EXPECT_EQ(tm.second.coordinates, Coordinates::TransverseMercator);
    EXPECT_EQ(tm.second.parameters.k0, 0.99975);
    EXPECT_EQ(SecondAxes(tm), (std::vector<Axis>{{"E", 3}, {"N", 3}, {"H", 3}}));

    std::string gridText;
    for (int k = 1; k <= 13; ++k)
        gridText += Base[k - 1] + (k == 4 ? "\ngeoid  egm96 15.gtx \n" : "\n");
    gridText += "grid  /data/BETA 2007.gsb\n";
    const Model grid = Parsed(gridText);
    EXPECT_EQ(grid.change, DatumChange::Grid);
    // A file is the rest of its line, blanks inside it kept.
    EXPECT_EQ(grid.grid.name, "/data/BETA 2007.gsb");
    EXPECT_EQ(grid.grid.line, 15);
    // The geoid belongs to the system in whose block it stands, here the first. The two blanks
    // before its name and the one after it are dropped, while the one inside is kept.
    ASSERT_TRUE(grid.first.geoid);
    EXPECT_EQ(grid.first.geoid->name, "egm96 15.gtx");
    EXPECT_EQ(grid.first.geoid->line, 5);
    EXPECT_FALSE(grid.second.geoid);

    // With both systems given by code no "helmert" or "grid" line is needed, and the change
    // becomes `Crs`. The ellipsoid and the axis order of the second system aren't in the text;
    // they are looked up by its code.
    const Model codes = Parsed("model Codes\nfirst A\ncrs EPSG:4258\nsecond B\ncrs EPSG:3844\n");
    EXPECT_EQ(codes.change, DatumChange::Crs);
    EXPECT_EQ(codes.first.crs, "EPSG:4258");
    EXPECT_EQ(codes.second.coordinates, Coordinates::Crs);
    EXPECT_EQ(codes.second.ellipsoid.name, "Krassowsky 1940");
    EXPECT_EQ(SecondAxes(codes), (std::vector<Axis>{{"N", 3}, {"E", 3}, {"H", 3}}));
    EXPECT_FALSE(codes.second.latLon);
    // One system by its code, the other by its lines, with the datum change given.
    const Model mixed =
        Parsed("model Mixed\nfirst A\ncrs EPSG:4258\n" + Edited(1, nullptr).substr(Edited(1, nullptr).find("second")));
    EXPECT_EQ(mixed.change, DatumChange::Helmert);
    EXPECT_EQ(mixed.first.ellipsoid.name, "GRS 1980");
}

TEST(ModelText, ReportsTheProblemsOfTheNewLinesWithTheirLines)
{
    const std::string codes = "model Codes\nfirst A\ncrs EPSG:4258\nsecond B\n";
    const struct Case {
        std::string text;
        int line;
        std::string problem;
    } cases[] = {
        {codes + "crs EPSG:999999\n", 5, "unknown crs 'EPSG:999999'"},
        {codes + "crs 25834\n", 5, "'crs' takes an EPSG code, as EPSG:25834"},
        {codes + "crs EPSG:\n", 5, "'crs' takes an EPSG code, as EPSG:25834"},
        {codes + "crs epsg:25834\n", 5, "'crs' takes an EPSG code, as EPSG:25834"},
        {codes + "crs EPSG:4978\n", 5, "'EPSG:4978' is neither a geographic nor a projected system"},
        {codes + "crs EPSG:5621\n", 5, "'EPSG:5621' is neither a geographic nor a projected system"},
        {codes + "crs EPSG:25834\nellipsoid GRS80\n", 6,
         "'ellipsoid' does not go with 'crs', which is a system's one line"},
        {codes + "crs EPSG:25834\ngeoid egm96_15.gtx\n", 6,
         "'geoid' does not go with 'crs', which is a system's one line"},
        {codes + "crs EPSG:25834\ncrs EPSG:25835\n", 6, "'crs' given twice"},
        {codes + "ellipsoid GRS80\ncoordinates geographic\n", 1, "the model has no 'helmert' block"},
        {Edited(0, nullptr) + "grid a.gsb\n", 22, "a model takes a 'helmert' block or a 'grid' line, not both"},
        {Edited(14, "grid a.gsb\ngrid b.gsb"), 15, "a second 'grid' line in this model"},
        {Edited(14, "grid"), 14, "'grid' needs a file"},
        {Edited(14, "grid a.gsb\ntx 1"), 15, "'tx' belongs in a 'helmert' block"},
        {Edited(4, "coordinates geographic\ngeoid"), 5, "'geoid' needs a file"},
        {Edited(4, "coordinates geographic\ngeoid a.gtx\ngeoid b.gtx"), 6, "'geoid' given twice"},
        {Edited(7, "coordinates transverse-mercator\nlat0 46"), 9, "'lat0' given twice"},
        {Edited(10, std::nullopt)
             .replace(Edited(10, std::nullopt).find("oblique-stereographic"), 21, "transverse-mercator"),
         5, "the second system has no 'k0'"},
        {Edited(1, "grid a.gsb"), 1, "'grid' before the first 'model' line"},
        {Edited(3, "ellipsoid Clarke 1880 (ign)"), 3, "unknown ellipsoid 'Clarke 1880 (ign)'"},
    };
    for (const Case& c : cases) {
        // The text itself is the trace, as the same keyword is at fault in several cases.
        SCOPED_TRACE(c.text);
        const auto parsed = ParseModels(c.text, Database());
        ASSERT_TRUE(std::holds_alternative<ModelError>(parsed)) << c.problem;
        EXPECT_EQ(std::get<ModelError>(parsed).line, c.line);
        EXPECT_EQ(std::get<ModelError>(parsed).problem, c.problem);
    }
}

}  // namespace
}  // namespace velquor
