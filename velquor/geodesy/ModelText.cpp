/*
 * Turns the text of a model file into Model values, one line at a time. Read trims and splits each
 * line and hands it to the draft of the current model, which tracks the open block and passes the
 * block's lines on to a system or Helmert draft. A line's own content is checked as it arrives;
 * what a block lacks can be known only when it closes, so that error carries the line of the
 * block's header. A failed check throws, which abandons all drafts, and ParseModels turns the
 * exception into the returned error.
 */
#include "velquor/geodesy/ModelText.h"

#include "velquor/files/ShownText.h"

#include <charconv>
#include <cmath>
#include <map>
#include <optional>

namespace velquor {

namespace {

// Thrown at the first problem and caught at the top: every check can stop the reading.
struct Problem {
    int line;
    std::string text;
};

// Since it never returns, callers may go on after a check as if it had passed, for instance
// dereferencing an optional they have just tested.
[[noreturn]] void Fail(int line, std::string text)
{
    throw Problem{line, std::move(text)};
}

// Counting '\r' as a blank lets files with Windows line ends read the same as others. '\n' is
// absent because Read has already cut the text there.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The views point into the text given to ParseModels, so a Line is good only while that text
// lives. Whatever a draft keeps from one it copies into a std::string.
struct Line {
    int number = 0;
    std::string_view keyword;
    std::string_view rest;                // after the keyword, trimmed
    std::vector<std::string_view> words;  // the rest, split at blanks
};

// Expects trimmed, non-empty text; a leading blank would give an empty keyword. "area 50 52 3 7"
// becomes the keyword "area", the rest "50 52 3 7" and four words. The rest keeps its inner
// blanks, so names of systems and files may contain spaces.
Line Split(int number, std::string_view text)
{
    Line line;
    line.number = number;
    std::size_t end = 0;
    while (end < text.size() && !IsBlank(text[end]))
        ++end;
    line.keyword = text.substr(0, end);
    line.rest = Trimmed(text.substr(end));
    std::string_view rest = line.rest;
    while (!rest.empty()) {
        std::size_t size = 0;
        while (size < rest.size() && !IsBlank(rest[size]))
            ++size;
        line.words.push_back(rest.substr(0, size));
        rest = Trimmed(rest.substr(size));
    }
    return line;
}

// The values a real model's numbers can have. Beyond them lies no survey's transformation,
// only points that all come out the same or not as numbers at all; and beyond 89 degrees the
// oblique formulas lose their digits to a polar projection, which this is not.
struct Limit {
    const char* key;
    double least, most;
    // The same bounds as the message words them; a change to least or most needs one here too.
    const char* between;
};
// Number looks its keyword up here, and a keyword without an entry passes with no range check.
constexpr Limit Limits[] = {
    {"lat0", -89, 89, "-89 and 89"},
    {"lon0", -180, 180, "-180 and 180"},
    {"k0", 0.9, 1.1, "0.9 and 1.1"},
    {"fe", -1e8, 1e8, "-100000000 and 100000000"},
    {"fn", -1e8, 1e8, "-100000000 and 100000000"},
    {"tx", -1e4, 1e4, "-10000 and 10000"},
    {"ty", -1e4, 1e4, "-10000 and 10000"},
    {"tz", -1e4, 1e4, "-10000 and 10000"},
    {"rx", -1000, 1000, "-1000 and 1000"},
    {"ry", -1000, 1000, "-1000 and 1000"},
    {"rz", -1000, 1000, "-1000 and 1000"},
    {"ds", -1000, 1000, "-1000 and 1000"},
};

// One of the line's words as a number.
double NumberIn(const Line& line, std::string_view word)
{
    const std::string_view written = word;
    // std::from_chars accepts a minus sign but no leading plus, so the plus is dropped first. The
    // message still quotes the word as written.
    if (word.size() > 1 && word.front() == '+')
        word.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // Parsing must reach the end of the word, so "12m" and "12,5" fail instead of reading as 12.
    // The finite check is needed because from_chars also accepts "inf" and "nan".
    if (error != std::errc() || end != word.data() + word.size() || !std::isfinite(value))
        Fail(line.number, "bad number " + Quoted(written));
    return value;
}

// The line's one number, within its keyword's limits.
double Number(const Line& line)
{
    if (line.words.size() != 1)
        Fail(line.number, Quoted(line.keyword) + " takes one number");
    const double value = NumberIn(line, line.words[0]);
    // Both bounds are allowed: a k0 of 0.9 passes and one of 0.89 fails.
    for (const Limit& limit : Limits)
        if (line.keyword == limit.key && !(limit.least <= value && value <= limit.most))
            Fail(line.number, Quoted(line.keyword) + " must lie between " + limit.between);
    return value;
}

// ModelDraft::Read sends exactly these words to SystemDraft::Read, whose last branch takes what is
// left for 'fn'. A key added here therefore needs a branch of its own there.
const char* const SystemKeys[] = {"ellipsoid", "coordinates", "lat0",  "lon0",  "k0",
                                  "fe",        "fn",          "order", "geoid", "crs"};
// A projected system must give all of these and a geographic one none, so no projected system
// silently runs on the defaults of ProjectionParameters.
const char* const ProjectionKeys[] = {"lat0", "lon0", "k0", "fe", "fn", "order"};
// In the same order as the slots in HelmertDraft::Read, which pairs the two lists by index.
const char* const HelmertKeys[] = {"tx", "ty", "tz", "rx", "ry", "rz", "ds"};

// The array is taken by reference so that its length is deduced. The comparison is of characters,
// not pointers, because word is a string_view.
template <std::size_t N>
bool OneOf(std::string_view word, const char* const (&keys)[N])
{
    for (const char* key : keys)
        if (word == key)
            return true;
    return false;
}

// The keywords met in a block, with their lines, so that repeats and strays can be named.
struct Seen {
    // std::less<> lets a string_view be looked up without building a std::string for it.
    std::map<std::string, int, std::less<>> lines;

    // Each draft has its own record, so 'lat0' may stand in both systems of a model but not twice
    // in one. The error names the line of the repeat.
    void Add(const Line& line)
    {
        if (lines.contains(line.keyword))
            Fail(line.number, Quoted(line.keyword) + " given twice");
        lines.emplace(std::string(line.keyword), line.number);
    }
    bool Has(std::string_view key) const { return lines.contains(key); }
};

// A file named on a line: the rest of it.
NamedFile FileOn(const Line& line)
{
    if (line.rest.empty())
        Fail(line.number, Quoted(line.keyword) + " needs a file");
    return {std::string(line.rest), line.number};
}

// One 'first' or 'second' block in the making. Its lines may come in any order, so rules that tie
// one line to another wait for Finish.
struct SystemDraft {
    int line = 0;
    std::string which;  // "first" or "second"
    std::string name;
    Seen seen;
    std::optional<Ellipsoid> ellipsoid;
    Coordinates coordinates = Coordinates::Geographic;
    ProjectionParameters parameters;
    AxisOrder order = AxisOrder::NorthEast;
    std::optional<NamedFile> geoid;
    std::string crs;
    // Set by a 'crs' line alone; its presence decides which kind of system Finish builds.
    std::optional<CrsFacts> facts;

    void Read(const Line& line, ProjDatabase& database)
    {
        // Recorded before any value is stored, so a repeat fails instead of overwriting the
        // earlier value.
        seen.Add(line);
        const std::string_view key = line.keyword;
        if (key == "ellipsoid") {
            ellipsoid = database.FindEllipsoid(line.rest);
            if (!ellipsoid)
                Fail(line.number,
                     line.rest.empty() ? "'ellipsoid' needs a name" : "unknown ellipsoid " + Quoted(line.rest));
        } else if (key == "coordinates") {
            if (line.rest == "geographic")
                coordinates = Coordinates::Geographic;
            else if (line.rest == "oblique-stereographic")
                coordinates = Coordinates::ObliqueStereographic;
            else if (line.rest == "transverse-mercator")
                coordinates = Coordinates::TransverseMercator;
            else
                Fail(line.number, "unknown coordinates " + Quoted(line.rest) +
                                      " (geographic, oblique-stereographic or transverse-mercator)");
        } else if (key == "geoid") {
            geoid = FileOn(line);
        } else if (key == "crs") {
            // When the lookup fails, the database's own words in this string become the error.
            std::string problem;
            facts = database.FindCrs(line.rest, problem);
            if (!facts)
                Fail(line.number, problem);
            crs = std::string(line.rest);
        } else if (key == "order") {
            // The match is exact, so two blanks between the letters are refused.
            if (line.rest == "N E")
                order = AxisOrder::NorthEast;
            else if (line.rest == "E N")
                order = AxisOrder::EastNorth;
            else
                Fail(line.number, "'order' must be 'N E' or 'E N'");
        } else if (key == "lat0") {
            parameters.lat0 = Number(line);
        } else if (key == "lon0") {
            parameters.lon0 = Number(line);
        } else if (key == "k0") {
            parameters.k0 = Number(line);
        } else if (key == "fe") {
            parameters.fe = Number(line);
        } else {
            parameters.fn = Number(line);
        }
    }

    CoordinateSystem Finish() const
    {
        // The record is sorted by keyword, not by line, so of several strays the alphabetically
        // first is reported: 'geoid' before 'lat0', wherever they stand.
        if (facts) {
            // The database says all there is of the system.
            for (const auto& [key, keyLine] : seen.lines)
                if (key != "crs")
                    Fail(keyLine, Quoted(key) + " does not go with 'crs', which is a system's one line");
            return CoordinateSystem{name, Coordinates::Crs, facts->ellipsoid, {}, AxisOrder::NorthEast, std::nullopt,
                                    crs,  facts->axes,      facts->latLon};
        }
        // This must come before *ellipsoid is read below: Read fails on an unknown name, so a
        // recorded 'ellipsoid' line means the optional holds a value.
        for (const char* key : {"ellipsoid", "coordinates"})
            if (!seen.Has(key))
                Fail(line, "the " + which + " system has no " + Quoted(key));
        const bool projected = coordinates != Coordinates::Geographic;
        CoordinateSystem system{
            name, coordinates, *ellipsoid, parameters, order, geoid, "", AxesOf(coordinates, order), !projected};
        // A stray key is reported at its own line, a missing one at the block's header, as it has
        // no line.
        for (const char* key : ProjectionKeys) {
            if (!projected && seen.Has(key))
                Fail(seen.lines.find(key)->second, Quoted(key) + " is only for projected coordinates");
            if (projected && !seen.Has(key))
                Fail(line, "the " + which + " system has no " + Quoted(key));
        }
        return system;
    }
};

struct HelmertDraft {
    int line = 0;
    bool none = false;
    bool coordinateFrame = false;
    HelmertDirection direction = HelmertDirection::FirstToSecond;
    Seen seen;
    Helmert parameters;

    void Header(const Line& header)
    {
        line = header.number;
        // 'none' counts only as the sole word. In "helmert none position-vector" it is taken for a
        // direction and refused as unknown.
        if (header.words.size() == 1 && header.words[0] == "none") {
            none = true;
            return;
        }
        if (header.words.size() != 2)
            Fail(line, "'helmert' needs a direction and a convention, or 'none'");
        if (header.words[0] == "first-to-second")
            direction = HelmertDirection::FirstToSecond;
        else if (header.words[0] == "second-to-first")
            direction = HelmertDirection::SecondToFirst;
        else
            Fail(line, "unknown direction " + Quoted(header.words[0]) + " (first-to-second or second-to-first)");
        // Only the convention is recorded; the rotations keep the signs they have in the file.
        if (header.words[1] == "coordinate-frame")
            coordinateFrame = true;
        else if (header.words[1] != "position-vector")
            Fail(line, "unknown convention " + Quoted(header.words[1]) + " (position-vector or coordinate-frame)");
    }

    void Read(const Line& line)
    {
        // After 'none' the block stays open, so a parameter line below it arrives here and gets
        // this message.
        if (none)
            Fail(line.number, Quoted(line.keyword) + " after 'helmert none'");
        seen.Add(line);
        const double value = Number(line);
        const std::string_view key = line.keyword;
        // Slot k belongs to HelmertKeys[k]: 'rx' is at index 3 in both, so its value goes to
        // parameters.rx.
        double* const slots[] = {&parameters.tx, &parameters.ty, &parameters.tz, &parameters.rx,
                                 &parameters.ry, &parameters.rz, &parameters.ds};
        for (std::size_t k = 0; k < std::size(HelmertKeys); ++k)
            if (key == HelmertKeys[k])
                *slots[k] = value;
    }

    // All seven parameters must be written, even those that are zero, so a forgotten line is not
    // taken for a zero.
    void Finish() const
    {
        if (none)
            return;
        for (const char* key : HelmertKeys)
            if (!seen.Has(key))
                Fail(line, "the helmert block has no " + Quoted(key));
    }
};

// The block that the next line belongs to. Grid is complete in its one line: it is a state of its
// own so that a system or Helmert key after it is refused.
enum class Block { None, First, Second, Helmert, Grid };

struct ModelDraft {
    int line = 0;
    std::string name;
    Block block = Block::None;
    std::optional<SystemDraft> first, second;
    // Filled by CloseBlock, so a system's result exists only once the next block has opened or the
    // model has ended.
    std::optional<CoordinateSystem> firstDone, secondDone;
    std::optional<HelmertDraft> helmert;
    std::optional<NamedFile> grid;
    std::optional<AreaOfUse> area;
    std::optional<HeightRange> heights;

    // Must run before another block opens; otherwise the open one would skip its completeness
    // check and its result would stay empty. Resetting the block to None makes a second call
    // harmless.
    void CloseBlock()
    {
        if (block == Block::First)
            firstDone = first->Finish();
        else if (block == Block::Second)
            secondDone = second->Finish();
        else if (block == Block::Helmert)
            helmert->Finish();
        block = Block::None;
    }

    void OpenSystem(const Line& header, std::optional<SystemDraft>& draft, Block kind)
    {
        // Tested before CloseBlock, so a repeated header is reported ahead of anything the open
        // block still lacks.
        if (draft)
            Fail(header.number, "a second " + Quoted(header.keyword) + " block in this model");
        if (header.rest.empty())
            Fail(header.number, Quoted(header.keyword) + " needs the system's name");
        CloseBlock();
        draft = SystemDraft{};
        draft->line = header.number;
        draft->which = std::string(header.keyword);
        draft->name = std::string(header.rest);
        block = kind;
    }

    void Read(const Line& line, ProjDatabase& database)
    {
        const std::string_view key = line.keyword;
        if (key == "first") {
            OpenSystem(line, first, Block::First);
        } else if (key == "second") {
            OpenSystem(line, second, Block::Second);
        } else if (key == "helmert") {
            if (helmert)
                Fail(line.number, "a second 'helmert' block in this model");
            CloseBlock();
            helmert = HelmertDraft{};
            helmert->Header(line);
            block = Block::Helmert;
        } else if (key == "grid") {
            if (grid)
                Fail(line.number, "a second 'grid' line in this model");
            CloseBlock();
            grid = FileOn(line);
            block = Block::Grid;
        } else if (key == "area" || key == "heights") {
            if (block != Block::None || first || second || helmert || grid)
                Fail(line.number, Quoted(key) + " belongs before the model's first block");
            ReadWhere(line);
        } else if (OneOf(key, SystemKeys)) {
            // The open block alone decides whose value this is, as the same keywords serve both
            // systems.
            if (block == Block::First)
                first->Read(line, database);
            else if (block == Block::Second)
                second->Read(line, database);
            else
                Fail(line.number, Quoted(key) + " belongs in a 'first' or 'second' block");
        } else if (OneOf(key, HelmertKeys)) {
            if (block != Block::Helmert)
                Fail(line.number, Quoted(key) + " belongs in a 'helmert' block");
            helmert->Read(line);
        } else {
            Fail(line.number, "unknown keyword " + Quoted(key));
        }
    }

    // "area south north west east" in degrees, "heights lowest highest" in metres.
    void ReadWhere(const Line& line)
    {
        const bool isArea = line.keyword == "area";
        const std::size_t count = isArea ? 4 : 2;
        if (line.words.size() != count)
            Fail(line.number, Quoted(line.keyword) + (isArea ? " takes four numbers: south, north, west and east"
                                                             : " takes two numbers: the lowest and the highest"));
        std::vector<double> values;
        for (std::string_view word : line.words)
            values.push_back(NumberIn(line, word));
        if (isArea) {
            if (area)
                Fail(line.number, "'area' given twice");
            // The numbers follow the order of AreaOfUse's fields: south, north, west, east.
            const AreaOfUse given{values[0], values[1], values[2], values[3]};
            if (!(-90 <= given.south && given.south < given.north && given.north <= 90))
                Fail(line.number, "'area' needs -90 <= south < north <= 90");
            // West may exceed east: 170 and -170 give a band 20 degrees wide across the 180-degree
            // line. Equal edges are refused, while -180 and 180 differ and so pass.
            if (!(-180 <= given.west && given.west <= 180 && -180 <= given.east && given.east <= 180) ||
                given.west == given.east)
                Fail(line.number, "'area' needs west and east apart, between -180 and 180");
            area = given;
        } else {
            if (heights)
                Fail(line.number, "'heights' given twice");
            const HeightRange given{values[0], values[1]};
            if (!(-1e7 <= given.lowest && given.lowest < given.highest && given.highest <= 1e7))
                Fail(line.number, "'heights' needs -10000000 <= lowest < highest <= 10000000");
            heights = given;
        }
    }

    Model Finish()
    {
        // The last block has no header after it to close it. Once this has run, a present first or
        // second draft also has its finished system, which the dereferences below rely on.
        CloseBlock();
        if (!first)
            Fail(line, "the model has no 'first' block");
        if (!second)
            Fail(line, "the model has no 'second' block");
        // Checked here because the two may come in either order; the error points at the 'grid'
        // line in both cases.
        if (helmert && grid)
            Fail(grid->line, "a model takes a 'helmert' block or a 'grid' line, not both");
        Model model;
        model.name = name;
        model.first = *firstDone;
        model.second = *secondDone;
        model.area = area;
        model.heights = heights;
        if (grid) {
            model.change = DatumChange::Grid;
            model.grid = *grid;
        } else if (helmert) {
            // With 'none' the parameters, convention and direction copied below are just the
            // draft's defaults.
            model.change = helmert->none ? DatumChange::None : DatumChange::Helmert;
            model.helmert = helmert->parameters;
            model.coordinateFrame = helmert->coordinateFrame;
            // Reached only without a grid or helmert, so an explicit one wins even between two
            // 'crs' systems. If just one side is a 'crs' system, the model must still say how the
            // frames relate.
            model.direction = helmert->direction;
        } else if (model.first.coordinates == Coordinates::Crs && model.second.coordinates == Coordinates::Crs) {
            model.change = DatumChange::Crs;
        } else {
            Fail(line, "the model has no 'helmert' block");
        }
        return model;
    }
};

std::vector<Model> Read(std::string_view text, ProjDatabase& database)
{
    // A UTF-8 byte order mark would otherwise stick to the first keyword and make it unknown.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    std::vector<Model> models;
    std::optional<ModelDraft> model;
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // On a last line without '\n', end is npos and substr takes all that remains.
        const std::string_view raw = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Blank and comment lines count too, so the numbers in errors match those of a text
        // editor.
        ++number;
        const std::string_view content = Trimmed(raw);
        // A '#' starts a comment only as the first character after blanks; further along it is
        // part of the value.
        if (content.empty() || content.front() == '#')
            continue;
        const Line line = Split(number, content);
        if (line.keyword == "model") {
            // The next 'model' line is what completes the previous model, so anything missing
            // there is reported before this line's own name is checked.
            if (model)
                models.push_back(model->Finish());
            if (line.rest.empty())
                Fail(number, "'model' needs a name");
            model = ModelDraft{};
            model->line = number;
            model->name = std::string(line.rest);
        } else if (!model) {
            if (OneOf(line.keyword, SystemKeys) || OneOf(line.keyword, HelmertKeys) || line.keyword == "first" ||
                line.keyword == "second" || line.keyword == "helmert" || line.keyword == "grid")
                Fail(number, Quoted(line.keyword) + " before the first 'model' line");
            Fail(number, "unknown keyword " + Quoted(line.keyword));
        } else {
            model->Read(line, database);
        }
    }
    // The last model has no 'model' line after it and is finished here.
    if (model)
        models.push_back(model->Finish());
    if (models.empty())
        Fail(0, "the file holds no model");
    return models;
}

}  // namespace

// It is all or nothing: a problem in the third model also discards the two before it. Only Problem
// is caught, so other exceptions, such as a failed allocation, reach the caller.
std::variant<std::vector<Model>, ModelError> ParseModels(std::string_view text, ProjDatabase& database)
{
    try {
        return Read(text, database);
    } catch (const Problem& problem) {
        return ModelError{problem.line, problem.text};
    }
}

// The whole file is parsed whichever index is asked for, so a problem in another model is returned
// as the error here too.
std::variant<Model, ModelError> SelectModel(std::string_view text, int index, ProjDatabase& database)
{
    auto parsed = ParseModels(text, database);
    if (const auto* error = std::get_if<ModelError>(&parsed))
        return *error;
    auto& models = std::get<std::vector<Model>>(parsed);
    // The first test is needed for 0, which would pass the second and then wrap round to a huge
    // index when 1 is subtracted.
    if (index < 1 || static_cast<std::size_t>(index) > models.size())
        return ModelError{0, "model " + std::to_string(index) + " asked for, but the file holds " +
                                 std::to_string(models.size()) + (models.size() == 1 ? " model" : " models")};
    // models refers into the local parsed, so the chosen model can be moved out instead of copied.
    return std::move(models[static_cast<std::size_t>(index) - 1]);
}

}  // namespace velquor
