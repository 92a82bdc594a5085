/*
 * Writes entities with WriteKml and reads the document back through expat, so the checks concern
 * what an XML reader gets and not how the markup is laid out. Parse runs the parser over the text,
 * and the callbacks of Reader collect names, styles and coordinates in a Parsed. Tuples then turns
 * the coordinate text into numbers to compare. One test searches the raw text instead, because the
 * number of decimals is lost once the values are parsed.
 */
#include "velquor/files/KmlFile.h"

#include <expat.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <sstream>

using namespace velquor;

namespace {

// What a KML reader sees of the document: expat does the parsing, so an ill-formed
// document fails here.
struct Placemark {
    std::string name;
    // For a polygon this is "Polygon/outerBoundaryIs/LinearRing"; the coordinates element itself
    // is left out.
    std::string geometry;  // the path from the Placemark to its coordinates
    std::string coordinates;
    std::string styleUrl;
};

// The outcome of one parse. When wellFormed is false, error says why and where, and the other
// members hold only what was met before the fault.
struct Parsed {
    bool wellFormed = false;
    std::string error;
    std::string rootName, rootNamespace, documentName;
    std::vector<std::string> styleIds;
    std::vector<Placemark> placemarks;
};

// The state that the three callbacks share through expat's user pointer. Path holds the open
// elements from the root down, and text the characters since the latest tag.
struct Reader {
    Parsed parsed;
    std::vector<std::string> path;
    std::string text;

    // Expat takes plain function pointers, hence the static functions with self as their first
    // argument. Attributes come as alternating names and values with a null at the end, so the
    // loops advance by two.
    static void Start(void* self, const XML_Char* name, const XML_Char** attributes)
    {
        auto& r = *static_cast<Reader*>(self);
        // Pushed before the checks below, so a depth of 1 means that this element is the root.
        r.path.push_back(name);
        r.text.clear();
        if (r.path.size() == 1) {
            r.parsed.rootName = name;
            for (std::size_t i = 0; attributes[i]; i += 2) {
                // The parser is created without namespace handling, so xmlns arrives as an
                // ordinary attribute.
                if (std::string(attributes[i]) == "xmlns") {
                    r.parsed.rootNamespace = attributes[i + 1];
                }
            }
        }
        if (r.path.back() == "Placemark")
            r.parsed.placemarks.emplace_back();
        if (r.path.back() == "Style") {
            for (std::size_t i = 0; attributes[i]; i += 2) {
                if (std::string(attributes[i]) == "id") {
                    r.parsed.styleIds.push_back(attributes[i + 1]);
                }
            }
        }
    }

    // An element's text is complete only here, so values are stored at the end tag, into the
    // placemark that Start appended.
    static void End(void* self, const XML_Char*)
    {
        auto& r = *static_cast<Reader*>(self);
        // A reference into path, valid only until the pop at the end of this function.
        const std::string& name = r.path.back();
        // The root has no parent; the size check keeps the index from wrapping below zero.
        const std::string parent = r.path.size() > 1 ? r.path[r.path.size() - 2] : "";
        // Document and Placemark both have a name child, and only the parent tells them apart.
        if (name == "name" && parent == "Document")
            r.parsed.documentName = r.text;
        if (!r.parsed.placemarks.empty() && InPlacemark(r.path)) {
            Placemark& p = r.parsed.placemarks.back();
            if (name == "name" && parent == "Placemark")
                p.name = r.text;
            if (name == "styleUrl" && parent == "Placemark")
                p.styleUrl = r.text;
            if (name == "coordinates") {
                p.coordinates = r.text;
                // InPlacemark has already found the element, so stepping one past it stays within
                // the path. The loop stops before the last entry: Placemark, Point, coordinates
                // gives "Point".
                auto at = std::find(r.path.begin(), r.path.end(), "Placemark") + 1;
                for (; at + 1 != r.path.end(); ++at) {
                    p.geometry += (p.geometry.empty() ? "" : "/") + *at;
                }
            }
        }
        r.path.pop_back();
        // Clearing at both start and end tags keeps the line breaks and indentation between
        // elements out of the next value.
        r.text.clear();
    }

    static bool InPlacemark(const std::vector<std::string>& path)
    {
        return std::find(path.begin(), path.end(), "Placemark") != path.end();
    }

    // Expat may hand over one run of text in several calls, for instance around a character
    // reference, so the pieces are appended. They have no terminating NUL, and the length is
    // needed.
    static void Text(void* self, const XML_Char* s, int length)
    {
        static_cast<Reader*>(self)->text.append(s, static_cast<std::size_t>(length));
    }
};

// Expat 2.9 counts lines in 64 bits and marks the older call deprecated.
unsigned long long LineNumber(XML_Parser parser)
{
#if XML_MAJOR_VERSION > 2 || (XML_MAJOR_VERSION == 2 && XML_MINOR_VERSION >= 9)
    return XML_GetCurrentLineNumber64(parser);
#else
    return XML_GetCurrentLineNumber(parser);
#endif
}

Parsed Parse(const std::string& kml)
{
    Reader reader;
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &reader);
    XML_SetElementHandler(parser, Reader::Start, Reader::End);
    XML_SetCharacterDataHandler(parser, Reader::Text);
    // The last argument marks this as the final piece, so an element left open counts as an error
    // too.
    reader.parsed.wellFormed = XML_Parse(parser, kml.data(), static_cast<int>(kml.size()), 1) == XML_STATUS_OK;
    if (!reader.parsed.wellFormed) {
        // The code and the line belong to the parser and have to be read before it is freed.
        reader.parsed.error = XML_ErrorString(XML_GetErrorCode(parser));
        reader.parsed.error += " at line " + std::to_string(LineNumber(parser));
    }
    XML_ParserFree(parser);
    return reader.parsed;
}

// "lon,lat[,h] lon,lat[,h] ..." as numbers.
std::vector<std::vector<double>> Tuples(const std::string& coordinates)
{
    std::vector<std::vector<double>> tuples;
    std::istringstream words(coordinates);
    std::string word;
    while (words >> word) {
        std::vector<double>& tuple = tuples.emplace_back();
        std::istringstream parts(word);
        std::string part;
        while (std::getline(parts, part, ',')) {
            double v = 0;
            auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), v);
            // The whole part must be a number: "45x" or an empty part between two commas fails
            // here. Unlike stream input, from_chars does not depend on the locale.
            EXPECT_TRUE(error == std::errc() && end == part.data() + part.size()) << part;
            tuple.push_back(v);
        }
    }
    return tuples;
}

// Sets the source line to 1 throughout, as no test here looks at it.
Entity Make(EntityKind kind, std::string name, std::vector<std::array<double, 3>> vertices, std::vector<bool> hasThird)
{
    return Entity{kind, std::move(name), std::move(vertices), std::move(hasThird), 1};
}

TEST(KmlFile, HoldsOnePlacemarkAnEntityWithItsKindAndCoordinates)
{
    // Entities hold latitude first and KML wants longitude first, so the expected tuples have the
    // first two values swapped. A vertex without a height gives a tuple of two numbers, not one
    // with a 0. An open ring of three vertices comes out as four tuples, the last repeating the
    // first with its height.
    struct Case {
        const char* what;
        Entity entity;
        std::string geometry;
        std::vector<std::vector<double>> lonLatH;
    };
    const Case cases[] = {
        {"a point with a height",
         Make(EntityKind::Point, "p", {{44.4268, 26.1025, 112.5}}, {true}),
         "Point",
         {{26.1025, 44.4268, 112.5}}},
        {"a point without one",
         Make(EntityKind::Point, "p", {{-33.5, -70.25, 0}}, {false}),
         "Point",
         {{-70.25, -33.5}}},
        {"a line of mixed vertices",
         Make(EntityKind::Line, "l", {{45, 25, 1}, {45.5, 25.5, 0}, {46, 26, 3}}, {true, false, true}),
         "LineString",
         {{25, 45, 1}, {25.5, 45.5}, {26, 46, 3}}},
        {"an open polygon is closed",
         Make(EntityKind::Polygon, "a", {{45, 25, 10}, {45, 26, 20}, {46, 26, 30}}, {true, true, true}),
         "Polygon/outerBoundaryIs/LinearRing",
         {{25, 45, 10}, {26, 45, 20}, {26, 46, 30}, {25, 45, 10}}},
        {"a closed polygon stays as it is",
         Make(EntityKind::Polygon, "a", {{45, 25, 0}, {45, 26, 0}, {46, 26, 0}, {45, 25, 0}},
              {false, false, false, false}),
         "Polygon/outerBoundaryIs/LinearRing",
         {{25, 45}, {26, 45}, {26, 46}, {25, 45}}},
    };
    for (const Case& c : cases) {
        Parsed parsed = Parse(WriteKml("doc", {c.entity}));
        ASSERT_TRUE(parsed.wellFormed) << c.what << ": " << parsed.error;
        ASSERT_EQ(parsed.placemarks.size(), 1u) << c.what;
        EXPECT_EQ(parsed.placemarks[0].geometry, c.geometry) << c.what;
        EXPECT_EQ(Tuples(parsed.placemarks[0].coordinates), c.lonLatH) << c.what;
    }
}

TEST(KmlFile, IsAKml22DocumentInEntityOrderWithStylesThatExist)
{
    // The kinds are deliberately neither sorted nor grouped as point, line, polygon, so a writer
    // that gathered them by kind would fail the name check.
    std::vector<Entity> entities = {
        Make(EntityKind::Line, "first", {{45, 25, 0}, {46, 26, 0}}, {false, false}),
        Make(EntityKind::Point, "second", {{45, 25, 0}}, {false}),
        Make(EntityKind::Polygon, "third", {{45, 25, 0}, {45, 26, 0}, {46, 26, 0}}, {false, false, false}),
    };
    Parsed parsed = Parse(WriteKml("Entities of test.coo", entities));
    ASSERT_TRUE(parsed.wellFormed) << parsed.error;
    EXPECT_EQ(parsed.rootName, "kml");
    EXPECT_EQ(parsed.rootNamespace, "http://www.opengis.net/kml/2.2");
    EXPECT_EQ(parsed.documentName, "Entities of test.coo");
    ASSERT_EQ(parsed.placemarks.size(), 3u);
    const char* names[] = {"first", "second", "third"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(parsed.placemarks[i].name, names[i]);
        const std::string& url = parsed.placemarks[i].styleUrl;
        // A style reference is "#" followed by an id; without the sign it must match the id of a
        // Style in the same document.
        ASSERT_TRUE(url.starts_with("#")) << url;
        EXPECT_NE(std::find(parsed.styleIds.begin(), parsed.styleIds.end(), url.substr(1)), parsed.styleIds.end())
            << url;
    }
}

TEST(KmlFile, NoEntitiesGiveAnEmptyDocument)
{
    Parsed parsed = Parse(WriteKml("none", {}));
    ASSERT_TRUE(parsed.wellFormed) << parsed.error;
    EXPECT_EQ(parsed.documentName, "none");
    EXPECT_TRUE(parsed.placemarks.empty());
}

TEST(KmlFile, WritesNineDecimalsForDegreesAndThreeForMetres)
{
    const std::string kml =
        WriteKml("d", {Make(EntityKind::Point, "p", {{45.1234567891, -25.98765432149, 1234.56789}}, {true})});
    // -25.98765432149 is cut to nine decimals and 1234.56789 rounds to 1234.568, with no blanks
    // inside the element.
    EXPECT_NE(kml.find("<coordinates>-25.987654321,45.123456789,1234.568</coordinates>"), std::string::npos) << kml;
}

TEST(KmlFile, AnyNameBytesGiveAWellFormedDocumentWithTheNameReadable)
{
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case {
        const char* what;
        std::string name;
        std::string read;  // as an XML reader gives it back
    };
    using namespace std::string_literals;
    // A malformed sequence costs one replacement character a byte: the cut euro sign gives two,
    // the surrogate three. The forbidden non-characters are well-formed UTF-8, so their three
    // bytes give just one each. A carriage return survives only as a character reference, since an
    // XML reader turns a raw one into a line feed. Literals are split where a letter after an
    // escape would be read as another hexadecimal digit.
    const Case cases[] = {
        {"markup characters", "<&>\"'", "<&>\"'"},
        {"something that looks like markup", "]]><!-- &amp; <b>", "]]><!-- &amp; <b>"},
        {"tab, line feed and carriage return survive", "a\tb\nc\rd\r\ne", "a\tb\nc\rd\r\ne"},
        {"control bytes",
         "a\x01"
         "b\x1F"
         "c\x7F"s +
             '\0' + "d",
         "a" + fffd + "b" + fffd + "c\x7F" + fffd + "d"},
        {"UTF-8 of two, three and four bytes", "Ia\xC8\x99i \xE2\x82\xAC \xF0\x9F\x8C\x8D",
         "Ia\xC8\x99i \xE2\x82\xAC \xF0\x9F\x8C\x8D"},
        {"a byte that never starts UTF-8",
         "a\xFF"
         "b",
         "a" + fffd + "b"},
        {"a lone continuation byte", "\x80", fffd},
        {"a cut sequence at the end", "a\xE2\x82", "a" + fffd + fffd},
        {"a cut sequence before ASCII", "\xC8z", fffd + "z"},
        {"an overlong slash", "\xC0\xAF", fffd + fffd},
        {"a surrogate", "\xED\xA0\x80", fffd + fffd + fffd},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
        {"the non-characters XML forbids", "\xEF\xBF\xBE\xEF\xBF\xBF", fffd + fffd},
        {"the replacement character itself", fffd, fffd},
        {"Latin-1 text", "Bra\xBAov", "Bra" + fffd + "ov"},
    };
    for (const Case& c : cases) {
        // The same bytes serve as document name and entity name, so both places have to handle
        // them alike.
        Parsed parsed = Parse(WriteKml(c.name, {Make(EntityKind::Point, c.name, {{45, 25, 0}}, {false})}));
        ASSERT_TRUE(parsed.wellFormed) << c.what << ": " << parsed.error;
        EXPECT_EQ(parsed.documentName, c.read) << c.what;
        ASSERT_EQ(parsed.placemarks.size(), 1u) << c.what;
        EXPECT_EQ(parsed.placemarks[0].name, c.read) << c.what;
    }
}

}  // namespace
