/*
 * Feeds whole files as strings to ParseEntities and checks which of its two results comes back:
 * the list of entities, or a FileError with a line and a problem. A keyword line opens an entity
 * and the vertex lines after it fill it, until the next keyword or the end of the text closes it.
 * The tests of good input look at names, line numbers, vertices and the flags for third values.
 * The table of faults at the end fixes the exact message and the line that gets the blame.
 */
#include "velquor/files/EntitiesFile.h"
#include "velquor/files/tests/TextForms.h"

#include <gtest/gtest.h>

using namespace velquor;

namespace {

using Vertex = std::array<double, 3>;

TEST(EntitiesFile, ReadsPointsLinesAndPolygons)
{
    // One text mixes what the format allows: a byte order mark, both kinds of line ending,
    // keywords in any case, blanks, commas or semicolons between numbers, and a last line without
    // an ending. The comment between two vertices must not end the line entity.
    const std::string text = "\xEF\xBB\xBF# Entities, N E H\r\n"
                             "POINT Piata Unirii\r\n"
                             "  326100.5 587200.25 78.5\r\n"
                             "\r\n"
                             "line Bulevardul Unirii\n"
                             "  326100 587200\n"
                             "  # a comment between vertices\n"
                             "  326150,586000,80\n"
                             "  326200;585000\n"
                             "Polygon,  Parc Izvor \t\n"
                             "  1 2 3\n"
                             "  4 5 6\n"
                             "  7 8\n"
                             "POINT\tx\n"
                             "-1 -2";
    auto result = ParseEntities(text);
    const auto* entities = std::get_if<std::vector<Entity>>(&result);
    // The assertion has to come before any use of the pointer. The error is fetched only when it
    // fails, which is when the result does hold a FileError.
    ASSERT_NE(entities, nullptr) << std::get<FileError>(result).problem;
    ASSERT_EQ(entities->size(), 4u);

    const Entity& point = (*entities)[0];
    EXPECT_EQ(point.kind, EntityKind::Point);
    EXPECT_EQ(point.name, "Piata Unirii");
    // An entity's line is that of its keyword, counted from 1. Blank and comment lines count too,
    // which is why the next entity is at 5 and the polygon at 10.
    EXPECT_EQ(point.line, 2);
    EXPECT_EQ(point.vertices, (std::vector<Vertex>{{326100.5, 587200.25, 78.5}}));
    EXPECT_EQ(point.hasThird, (std::vector<bool>{true}));

    const Entity& line = (*entities)[1];
    EXPECT_EQ(line.kind, EntityKind::Line);
    EXPECT_EQ(line.name, "Bulevardul Unirii");
    EXPECT_EQ(line.line, 5);
    // A vertex of two numbers gets 0 as its third, so only hasThird, which runs parallel to the
    // vertices, tells a missing height from a height of 0.
    EXPECT_EQ(line.vertices, (std::vector<Vertex>{{326100, 587200, 0}, {326150, 586000, 80}, {326200, 585000, 0}}));
    EXPECT_EQ(line.hasThird, (std::vector<bool>{false, true, false}));

    const Entity& polygon = (*entities)[2];
    EXPECT_EQ(polygon.kind, EntityKind::Polygon);
    // The comma and blanks after the keyword and the blank and tab at the end are cut; only the
    // blank inside the name stays.
    EXPECT_EQ(polygon.name, "Parc Izvor");
    EXPECT_EQ(polygon.line, 10);
    EXPECT_EQ(polygon.vertices, (std::vector<Vertex>{{1, 2, 3}, {4, 5, 6}, {7, 8, 0}}));
    EXPECT_EQ(polygon.hasThird, (std::vector<bool>{true, true, false}));

    const Entity& last = (*entities)[3];
    EXPECT_EQ(last.name, "x");
    EXPECT_EQ(last.line, 14);
    EXPECT_EQ(last.vertices, (std::vector<Vertex>{{-1, -2, 0}}));
}

// A tab is the one control character a name may hold: the KML keeps it as a reference.
TEST(EntitiesFile, KeepsATabInsideAName)
{
    auto result = ParseEntities("POINT Piata\tUnirii\n1 2\n");
    const auto* entities = std::get_if<std::vector<Entity>>(&result);
    ASSERT_NE(entities, nullptr) << std::get<FileError>(result).problem;
    EXPECT_EQ((*entities)[0].name, "Piata\tUnirii");
}

// The quotes of a coordinate file's fields are not the entities file's: a name runs to the
// end of its line and needs none, so one written in quotes keeps them, as before, and a vertex
// line that a coordinate file would read at its ";" alone reads as before too.
TEST(EntitiesFile, KeepsItsOwnRulesForQuotesAndVertices)
{
    // The ";" splits the first vertex line, which leaves its commas as decimal signs: 326000,5
    // reads as 326000.5. The same sign in the name above splits nothing.
    auto result = ParseEntities("POINT \"Borna 1; gard\"\n  326000,5;587000,25;75,4\nPOINT Borna 2\n  1;2\n");
    const auto* entities = std::get_if<std::vector<Entity>>(&result);
    ASSERT_NE(entities, nullptr) << std::get<FileError>(result).problem;
    ASSERT_EQ(entities->size(), 2u);
    EXPECT_EQ((*entities)[0].name, "\"Borna 1; gard\"");
    EXPECT_EQ((*entities)[0].vertices, (std::vector<Vertex>{{326000.5, 587000.25, 75.4}}));
    EXPECT_EQ((*entities)[1].name, "Borna 2");
    EXPECT_EQ((*entities)[1].vertices, (std::vector<Vertex>{{1, 2, 0}}));
    // Quotes have no meaning in a vertex line either, so they stay part of the field and the
    // message shows them.
    auto quoted = ParseEntities("POINT P\n  \"326000\";587000\n");
    ASSERT_TRUE(std::holds_alternative<FileError>(quoted));
    EXPECT_EQ(std::get<FileError>(quoted).problem, "'\"326000\"' is not a number");
}

TEST(EntitiesFile, KeepsAPolygonClosedInTheFileAsItIs)
{
    // The repeated corner is kept, giving four vertices and not three; a caller must not take the
    // count for the number of distinct corners.
    auto result = ParseEntities("POLYGON p\n0 0\n1 0\n1 1\n0 0\n");
    const auto* entities = std::get_if<std::vector<Entity>>(&result);
    ASSERT_NE(entities, nullptr);
    EXPECT_EQ((*entities)[0].vertices.size(), 4u);
}

// An entities file saved in UTF-16, its vertices with decimal commas between ";" or tabs.
TEST(EntitiesFile, ReadsUtf16AndDecimalCommas)
{
    // The literal is broken before "a Unirii" because "a" is a hexadecimal digit and would be read
    // into the escape \xA3. The two vertex lines of the LINE use different decimal signs, so the
    // sign is settled line by line; 1e1 reads as 10.
    const std::string text = "# N;E;H\r\n"
                             "POINT Pia\xC5\xA3"
                             "a Unirii\r\n"
                             "  326000,000;587000,000;75,400\r\n"
                             "LINE Bulevardul Bucure\xC5\x9Fti\r\n"
                             "\t326040,5\t586930,25\r\n"
                             "326110.5 585430.25 1e1\r\n";
    // The same text as UTF-8 and in both byte orders of UTF-16 has to give the same entities, with
    // names in UTF-8 whatever the file used.
    for (const std::string& file : {text, Utf16(text, true), Utf16(text, false)}) {
        SCOPED_TRACE(testing::PrintToString(file));
        auto result = ParseEntities(file);
        const auto* entities = std::get_if<std::vector<Entity>>(&result);
        ASSERT_NE(entities, nullptr) << std::get<FileError>(result).problem;
        ASSERT_EQ(entities->size(), 2u);
        EXPECT_EQ((*entities)[0].name, "Pia\xC5\xA3"
                                       "a Unirii");
        EXPECT_EQ((*entities)[0].vertices, (std::vector<Vertex>{{326000, 587000, 75.4}}));
        EXPECT_EQ((*entities)[1].name, "Bulevardul Bucure\xC5\x9Fti");
        EXPECT_EQ((*entities)[1].line, 4);
        EXPECT_EQ((*entities)[1].vertices, (std::vector<Vertex>{{326040.5, 586930.25, 0}, {326110.5, 585430.25, 10}}));
    }
}

// A faulty text and the one error it must give. The text is a std::string because some cases
// contain NUL bytes, which would cut a C string short.
struct ErrorCase {
    const char* what;
    std::string text;
    // Counted from 1; 0 means that no single line is to blame, as in a file without entities.
    int line;
    std::string problem;
};

TEST(EntitiesFile, ReportsTheFirstFaultyLine)
{
    const ErrorCase cases[] = {
        {"empty file", "", 0, "the file holds no entity"},
        {"only comments", "# N E H\n\n", 0, "the file holds no entity"},
        {"a vertex first", "# c\n1 2\nPOINT p\n", 2, "a vertex before the first POINT, LINE or POLYGON"},
        {"a keyword without a name", "POINT\n1 2\n", 1, "POINT needs a name"},
        {"a keyword with only a separator", "LINE ; \n1 2\n3 4\n", 1, "LINE needs a name"},
        {"a point without a vertex, then more", "POINT p\nPOINT q\n1 2\n", 1, "a point needs a vertex"},
        {"a point without a vertex at the end", "POINT p\n1 2\nPOINT q\n# end\n", 3, "a point needs a vertex"},
        {"a point with two vertices", "POINT p\n1 2\n\n3 4\n", 4, "a point has only one vertex"},
        {"a line with one vertex", "LINE l\n1 2\nPOINT p\n1 2\n", 1, "a line needs at least two vertices"},
        {"a polygon with two vertices", "POLYGON a\n1 2\n3 4\n", 1, "a polygon needs at least three vertices"},
        {"a polygon of two closed by a third", "POLYGON a\n1 2\n3 4\n1 2\n", 1,
         "a polygon needs at least three vertices"},
        {"one number", "LINE l\n1 2\n3\n", 3, "expected two or three numbers"},
        {"four numbers", "LINE l\n1 2 3 4\n", 2, "expected two or three numbers"},
        {"a bad number", "LINE l\r\n1 2\r\n3 4e\r\n", 3, "'4e' is not a number"},
        {"an empty field", "LINE l\n1,,2\n", 2, "field 2 is empty"},
        {"an unknown keyword", "POINT p\n1 2\nPUNCT q\n", 3, "'PUNCT' is not POINT, LINE or POLYGON"},
        {"a keyword glued to its name", "POINTp\n1 2\n", 1, "'POINTp' is not POINT, LINE or POLYGON"},
        {"a fault before a short entity ends", "LINE l\n1 2\nx\n", 3, "'x' is not POINT, LINE or POLYGON"},
        {"an escape in a name", "POINT p\n1 2\nLINE Red \x1B[31m road\n1 2\n3 4\n", 3,
         "the name 'Red \\x1B[31m road' holds a control character"},
        {"a NUL in a name", std::string("POINT p\0q\n1 2\n", 14), 1, "the name 'p\\0q' holds a control character"},
        {"UTF-16LE without a byte order mark", Utf16("POINT p\r\n1 2\r\n", true, false), 1,
         "the file is UTF-16 without a byte order mark"},
        {"a decimal point among decimal commas", Utf16("POINT p\r\n1,5;2.5\r\n", false), 2,
         "'2.5' has a decimal point in a line of decimal commas"},
        {"a decimal comma where commas separate", "LINE l\n1,5,2,5\n3 4\n", 2, "expected two or three numbers"},
    };
    for (const ErrorCase& c : cases) {
        auto result = ParseEntities(c.text);
        const auto* error = std::get_if<FileError>(&result);
        // A text that parses after all ends the test here, as there is no error to compare; a
        // wrong line or message lets the remaining cases run.
        ASSERT_NE(error, nullptr) << c.what;
        EXPECT_EQ(error->line, c.line) << c.what;
        EXPECT_EQ(error->problem, c.problem) << c.what;
    }
}

}  // namespace
