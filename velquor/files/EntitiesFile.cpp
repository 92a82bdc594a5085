#include "velquor/files/EntitiesFile.h"

#include "velquor/files/FieldSplit.h"
#include "velquor/files/LineReader.h"
#include "velquor/files/NumberText.h"
#include "velquor/files/ShownText.h"

#include <algorithm>
#include <optional>

namespace velquor {

namespace {

bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool SameWord(std::string_view word, std::string_view upper)
{
    if (word.size() != upper.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        char c = word[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c != upper[i])
            return false;
    }
    return true;
}

std::optional<EntityKind> KindOf(std::string_view word)
{
    if (SameWord(word, "POINT"))
        return EntityKind::Point;
    if (SameWord(word, "LINE"))
        return EntityKind::Line;
    if (SameWord(word, "POLYGON"))
        return EntityKind::Polygon;
    return std::nullopt;
}

const char* KeywordOf(EntityKind kind)
{
    switch (kind) {
    case EntityKind::Point:
        return "POINT";
    case EntityKind::Line:
        return "LINE";
    case EntityKind::Polygon:
        return "POLYGON";
    }
    return "";
}

// The name after the keyword: the rest of the line past one separator, blanks trimmed.
std::string_view NameAfter(std::string_view rest)
{
    rest = TrimBlanks(rest);
    if (!rest.empty() && (rest.front() == ',' || rest.front() == ';'))
        rest.remove_prefix(1);
    return TrimBlanks(rest);
}

// A polygon's vertices, not counting a last one that repeats the first.
std::size_t Corners(const Entity& e)
{
    std::size_t n = e.vertices.size();
    return n > 1 && e.vertices.back() == e.vertices.front() ? n - 1 : n;
}

std::optional<std::string> TooFewVertices(const Entity& e)
{
    switch (e.kind) {
    case EntityKind::Point:
        if (e.vertices.empty())
            return "a point needs a vertex";
        break;
    case EntityKind::Line:
        if (e.vertices.size() < 2)
            return "a line needs at least two vertices";
        break;
    case EntityKind::Polygon:
        if (Corners(e) < 3)
            return "a polygon needs at least three vertices";
        break;
    }
    return std::nullopt;
}

}  // namespace

std::variant<std::vector<Entity>, FileError> ParseEntities(std::string_view text)
{
    std::vector<Entity> entities;
    // A drawing is in memory already: a small one needs no buffer of a whole block.
    LineReader lines(TextSource(text, text.size()), std::min(text.size() + 1, ReadBlock));
    while (std::optional<std::string_view> next = lines.Next()) {
        const int number = lines.Number();
        if (IsSkipped(*next))
            continue;
        std::string_view line = TrimBlanks(*next);
        std::string_view word = line.substr(0, line.find_first_of(" \t,;"));

        if (std::optional<EntityKind> kind = KindOf(word)) {
            if (!entities.empty()) {
                if (auto problem = TooFewVertices(entities.back())) {
                    return FileError{entities.back().line, *problem};
                }
            }
            std::string_view name = NameAfter(line.substr(word.size()));
            if (name.empty()) {
                return FileError{number, std::string(KeywordOf(*kind)) + " needs a name"};
            }
            if (auto problem = ControlInName(name))
                return FileError{number, *problem};
            entities.push_back(Entity{*kind, std::string(name), {}, {}, number});
            continue;
        }

        if (!word.empty() && IsLetter(word.front())) {
            return FileError{number, Quoted(word) + " is not POINT, LINE or POLYGON"};
        }
        if (entities.empty()) {
            return FileError{number, "a vertex before the first POINT, LINE or POLYGON"};
        }
        Entity& entity = entities.back();
        if (entity.kind == EntityKind::Point && !entity.vertices.empty()) {
            return FileError{number, "a point has only one vertex"};
        }
        const Fields fields = SplitFields(line);
        if (auto problem = EmptyField(fields))
            return FileError{number, *problem};
        if (fields.count != 2 && fields.count != 3) {
            return FileError{number, "expected two or three numbers"};
        }
        std::array<double, 3> vertex{0.0, 0.0, 0.0};
        for (std::size_t f = 0; f < fields.count; ++f) {
            if (auto problem = ReadNumber(fields.first[f], vertex[f], fields.decimalComma))
                return FileError{number, *problem};
        }
        entity.vertices.push_back(vertex);
        entity.hasThird.push_back(fields.count == 3);
    }
    if (lines.Form() == TextForm::Utf16WithoutBom)
        return FileError{1, Utf16WithoutBom};
    if (entities.empty())
        return FileError{0, "the file holds no entity"};
    if (auto problem = TooFewVertices(entities.back())) {
        return FileError{entities.back().line, *problem};
    }
    return entities;
}

}  // namespace velquor
