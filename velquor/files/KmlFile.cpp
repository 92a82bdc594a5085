#include "velquor/files/KmlFile.h"

#include "velquor/files/NumberText.h"
#include "velquor/files/Utf8.h"

namespace velquor {

namespace {

// The characters XML 1.0 allows.
bool IsXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

void AppendCoordinates(std::string& out, const Entity& e, bool closeRing)
{
    out += "<coordinates>";
    auto vertex = [&](std::size_t i) {
        const std::array<double, 3>& v = e.vertices[i];
        AppendFixed(out, v[1], 9);
        out += ',';
        AppendFixed(out, v[0], 9);
        if (i < e.hasThird.size() && e.hasThird[i]) {
            out += ',';
            AppendFixed(out, v[2], 3);
        }
    };
    for (std::size_t i = 0; i < e.vertices.size(); ++i) {
        if (i > 0)
            out += ' ';
        vertex(i);
    }
    if (closeRing && !e.vertices.empty() && e.vertices.back() != e.vertices.front()) {
        out += ' ';
        vertex(0);
    }
    out += "</coordinates>";
}

void AppendGeometry(std::string& out, const Entity& e)
{
    switch (e.kind) {
    case EntityKind::Point:
        out += "<Point>";
        AppendCoordinates(out, e, false);
        out += "</Point>";
        break;
    case EntityKind::Line:
        out += "<LineString><tessellate>1</tessellate>";
        AppendCoordinates(out, e, false);
        out += "</LineString>";
        break;
    case EntityKind::Polygon:
        out += "<Polygon><tessellate>1</tessellate><outerBoundaryIs><LinearRing>";
        AppendCoordinates(out, e, true);
        out += "</LinearRing></outerBoundaryIs></Polygon>";
        break;
    }
}

// `text` fit for XML character data and attribute values.
std::string XmlText(std::string_view text)
{
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        Decoded d = DecodeUtf8(text, at);
        if (d.length == 0 || !IsXmlChar(d.code)) {
            out += "\xEF\xBF\xBD";  // U+FFFD, the replacement character
            at += d.length == 0 ? 1 : d.length;
            continue;
        }
        switch (d.code) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        // As references, since a parser would turn a literal CR into LF.
        case '\t':
            out += "&#9;";
            break;
        case '\n':
            out += "&#10;";
            break;
        case '\r':
            out += "&#13;";
            break;
        default:
            out += text.substr(at, d.length);
            break;
        }
        at += d.length;
    }
    return out;
}

}  // namespace

std::string WriteKml(std::string_view documentName, const std::vector<Entity>& geographic)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n"
                      "<Document>\n"
                      "<name>" +
                      XmlText(documentName) +
                      "</name>\n"
                      // Red lines and outlines, 3 pixels wide; polygons filled half-transparent
                      // yellow (KML colours are aabbggrr).
                      "<Style id=\"entity\">"
                      "<LineStyle><color>ff0000ff</color><width>3</width></LineStyle>"
                      "<PolyStyle><color>7f00ffff</color></PolyStyle>"
                      "</Style>\n";
    for (const Entity& e : geographic) {
        out += "<Placemark><name>" + XmlText(e.name) + "</name><styleUrl>#entity</styleUrl>";
        AppendGeometry(out, e);
        out += "</Placemark>\n";
    }
    out += "</Document>\n</kml>\n";
    return out;
}

}  // namespace velquor
