#include "velquor/geodesy/Proj.h"

#include "velquor/files/ShownText.h"

#include <proj.h>
#include <proj_experimental.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace velquor {

ProjContext::ProjContext(const std::string& database, const std::string& folder) : context_(proj_context_create())
{
    proj_log_level(context_, PJ_LOG_NONE);
    // Whatever PROJ_NETWORK or a proj.ini says: a missing grid is an error, never a download.
    proj_context_set_enable_network(context_, 0);
    if (!folder.empty()) {
        const char* paths[] = {folder.c_str()};
        proj_context_set_search_paths(context_, 1, paths);
    }
    // PROJ keeps the database it had when the one given cannot be opened: then there is none.
    opened_ = database.empty() || proj_context_set_database_path(context_, database.c_str(), nullptr, nullptr);
}

ProjContext::~ProjContext()
{
    proj_context_destroy(context_);
}

std::string ProjContext::Database() const
{
    const char* path = opened_ ? proj_context_get_database_path(context_) : nullptr;
    return path ? path : "";
}

namespace {

// A PROJ object, destroyed with its owner.
struct Destroy {
    void operator()(PJ* object) const { proj_destroy(object); }
};
using Object = std::unique_ptr<PJ, Destroy>;

struct DestroyList {
    void operator()(PJ_OBJ_LIST* list) const { proj_list_destroy(list); }
};

// The shortest decimal text that reads back as the same double, with a point whatever the locale:
// 298.257222101 stays so, and 500000 becomes 5e+05. to_chars writes no terminating zero, so the
// string is cut at `end`; the longest such text has 24 characters and fits the buffer.
std::string Text(double value)
{
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

// The ellipsoid's name, its semi-major axis in metres and its inverse flattening; nullopt for a
// null object or when PROJ gives no parameters. The semi-minor axis and its `computed` flag are
// asked for but not passed on.
std::optional<Ellipsoid> EllipsoidOf(PJ_CONTEXT* context, const PJ* ellipsoid)
{
    double a = 0, b = 0, rf = 0;
    int computed = 0;
    if (!ellipsoid || !proj_ellipsoid_get_parameters(context, ellipsoid, &a, &b, &computed, &rf))
        return std::nullopt;
    const char* name = proj_get_name(ellipsoid);
    return Ellipsoid{name ? name : "", a, rf};
}

}  // namespace

ProjDatabase::ProjDatabase(const std::string& database) : context_(database, "") {}

std::optional<Ellipsoid> ProjDatabase::FindEllipsoid(std::string_view name)
{
    // The alias is replaced before the search, so the result for "GRS80" carries the database's
    // name, "GRS 1980".
    const std::string wanted(name == "GRS80" ? "GRS 1980" : name);
    const PJ_TYPE types[] = {PJ_TYPE_ELLIPSOID};
    const std::unique_ptr<PJ_OBJ_LIST, DestroyList> found(
        proj_create_from_name(context_.Get(), "EPSG", wanted.c_str(), types, 1, 0, 0, nullptr));
    const int count = found ? proj_list_get_count(found.get()) : 0;
    for (int i = 0; i < count; ++i) {
        // Each list entry comes as a new object that the caller owns, apart from the list itself.
        const Object ellipsoid(proj_list_get(context_.Get(), found.get(), i));
        const char* itsName = proj_get_name(ellipsoid.get());
        // The database matches names whatever their capitals; the model file spells them.
        if (itsName && wanted == itsName)
            return EllipsoidOf(context_.Get(), ellipsoid.get());
    }
    return std::nullopt;
}

std::optional<CrsFacts> ProjDatabase::FindCrs(std::string_view code, std::string& problem)
{
    PJ_CONTEXT* context = context_.Get();
    // The prefix is skipped only when it is there: substr(5) on a shorter text, "EP" say, would
    // throw std::out_of_range before the check below could refuse it.
    const std::string_view digits = code.substr(code.starts_with("EPSG:") ? 5 : 0);
    if (!code.starts_with("EPSG:") || digits.empty() || digits.size() > 9 ||
        digits.find_first_not_of("0123456789") != std::string_view::npos) {
        problem = "'crs' takes an EPSG code, as EPSG:25834";
        return std::nullopt;
    }
    const Object crs(
        proj_create_from_database(context, "EPSG", std::string(digits).c_str(), PJ_CATEGORY_CRS, 0, nullptr));
    if (!crs) {
        problem = "unknown crs " + Quoted(code);
        return std::nullopt;
    }
    // Being a CRS in the database is not enough: vertical, compound and geocentric systems are
    // found too, and are refused here.
    const PJ_TYPE type = proj_get_type(crs.get());
    const bool geographic = type == PJ_TYPE_GEOGRAPHIC_2D_CRS || type == PJ_TYPE_GEOGRAPHIC_3D_CRS;
    if (!geographic && type != PJ_TYPE_PROJECTED_CRS) {
        problem = Quoted(code) + " is neither a geographic nor a projected system";
        return std::nullopt;
    }
    const Object system(proj_crs_get_coordinate_system(context, crs.get()));
    // The count is -1 when PROJ fails, which the test for fewer than two axes below catches as
    // well.
    const int count = proj_cs_get_axis_count(context, system.get());
    const Object itsEllipsoid(proj_get_ellipsoid(context, crs.get()));
    std::optional<Ellipsoid> ellipsoid = EllipsoidOf(context, itsEllipsoid.get());
    if (count < 2 || count > 3 || !ellipsoid) {
        problem = Quoted(code) + " is neither a geographic nor a projected system";
        return std::nullopt;
    }
    // `latLon` starts as `geographic` and can only be cleared in the loop, so a projected system
    // never gets it, and a geographic one loses it if its first axis is not north in degrees.
    CrsFacts facts{{}, geographic, *ellipsoid};
    for (int i = 0; i < count; ++i) {
        const char* abbreviation = nullptr;
        const char* direction = nullptr;
        const char* unit = nullptr;
        proj_cs_get_axis_info(context, system.get(), i, nullptr, &abbreviation, &direction, nullptr, &unit, nullptr,
                              nullptr);
        const std::string_view way = direction ? direction : "";
        const std::string_view unitName = unit ? unit : "";
        // The third axis of a geographic system is a height, not an angle.
        const bool angle = geographic && i < 2;
        // The name follows the axis's direction, not the database's abbreviation, which serves
        // only for directions other than north, east and up. EPSG:25834, east before north, gives
        // E, N and then the H added below.
        std::string name = way == "north"  ? (angle ? "phi" : "N")
                           : way == "east" ? (angle ? "lambda" : "E")
                           : way == "up"   ? (geographic ? "h" : "H")
                                           : std::string(abbreviation ? abbreviation : "");
        facts.axes.push_back({name, angle ? 9 : 3});
        // Latitude and longitude as this converter checks them: degrees, the latitude first.
        if (i == 0 && !(way == "north" && unitName == "degree"))
            facts.latLon = false;
    }
    // A two-dimensional system gets a height axis, so the facts hold three axes, as many as a
    // Point3 has coordinates.
    if (count == 2)
        facts.axes.push_back({geographic ? "h" : "H", 3});
    return facts;
}

// The work of one conversion, as PROJ definitions that every thread makes again.
struct ConversionPlan {
    ConversionPlan(const Model& model, const ProjSetup& setup)
        : setup(setup), first(model.first), second(model.second), firstReach(first), secondReach(second),
          area(model.area), heights(model.heights)
    {
    }

    ProjSetup setup;
    CoordinateSystem first, second;
    SystemReach firstReach, secondReach;
    std::optional<AreaOfUse> area;
    std::optional<HeightRange> heights;
    std::string forward;  // first system to second
    // An axis swap, or degrees to radians or back, at an end of `forward`, where it takes the
    // coordinates as given or gives them as written: the conversion does it itself, as PROJ's
    // axisswap and unitconvert do (an exchange; a product or a quotient by PROJ's factor of
    // the degree), which spares PROJ's handling of a step at every point.
    enum class Edge { Swap, ToRadians, ToDegrees };
    std::vector<Edge> before, after;  // in the first system to second, in their order
    std::string operation;            // what PROJ does of `forward`: the steps between them
    // A system to latitude and longitude in degrees: needed where the area is looked up on a
    // side that is not geographic.
    std::string locateFirst, locateSecond;
};

namespace {

// One step of a pipeline, and whether it runs backwards.
struct Step {
    // The definition without "+step" or "+inv": Pipeline adds them and StepsOf takes them off.
    std::string text;
    bool inverse = false;
};
using Steps = std::vector<Step>;

// Undoing A then B means undoing B first, then A, so the order is turned round as well as each
// flag. {SwapAxes, ToRadians} becomes radians to degrees, then the swap back. A step already
// inverse becomes a forward one.
Steps Inverted(Steps steps)
{
    std::reverse(steps.begin(), steps.end());
    for (Step& step : steps)
        step.inverse = !step.inverse;
    return steps;
}

void Append(Steps& steps, const Steps& more)
{
    steps.insert(steps.end(), more.begin(), more.end());
}

std::string Pipeline(const Steps& steps)
{
    std::string text = "+proj=pipeline";
    for (const Step& step : steps)
        text += std::string(" +step ") + (step.inverse ? "+inv " : "") + step.text;
    return text;
}

// PROJ's Transverse Mercator steps in the exact series, whatever a proj.ini of the user's says
// of their default.
std::string ExactTransverseMercator(std::string definition)
{
    for (const char* method : {"+proj=tmerc", "+proj=utm"}) {
        const std::string_view name = method;
        for (std::size_t at = definition.find(name); at != std::string::npos; at = definition.find(name, at + 1)) {
            const std::size_t end = definition.find(" +step", at);
            const std::string_view step = std::string_view(definition).substr(at, end - at);
            if (step.find("+algo=") == std::string_view::npos && step.find("+approx") == std::string_view::npos)
                definition.insert(at + name.size(), " +algo=poder_engsager");
        }
    }
    return definition;
}

// A PROJ definition's steps, each kept as it is.
Steps StepsOf(std::string_view definition)
{
    Steps steps;
    if (!definition.starts_with("+proj=pipeline")) {
        // A no-op adds nothing to a chain, so it gives an empty list.
        if (definition != "+proj=noop")
            steps.push_back({std::string(definition)});
        return steps;
    }
    constexpr std::string_view marker = " +step ";
    std::size_t at = definition.find(marker);
    // Each step runs from the end of its marker to the next marker, or to the end of the text. In
    // "+proj=pipeline +step +inv +proj=A +step +proj=B" the first marker is at 14 and the next at
    // 33, so the step has 33 - 14 - 7 = 12 characters, "+inv +proj=A", kept as "+proj=A" with
    // `inverse` set.
    while (at != std::string_view::npos) {
        const std::size_t next = definition.find(marker, at + marker.size());
        std::string_view step = definition.substr(
            at + marker.size(), next == std::string_view::npos ? std::string_view::npos : next - at - marker.size());
        const bool inverse = step.starts_with("+inv ");
        if (inverse)
            step.remove_prefix(5);
        steps.push_back({std::string(step), inverse});
        at = next;
    }
    return steps;
}

// An inverse flattening of 0 means a sphere here, which is written by its radius alone. GRS 1980
// gives "+a=6378137 +rf=298.257222101".
std::string EllipsoidText(const Ellipsoid& ellipsoid)
{
    if (ellipsoid.inverseFlattening == 0)
        return "+R=" + Text(ellipsoid.a);
    return "+a=" + Text(ellipsoid.a) + " +rf=" + Text(ellipsoid.inverseFlattening);
}

// A file's path as a pipeline's value: quoted, its quotes doubled, so that blanks are kept.
std::string PathValue(const std::string& path)
{
    std::string value = "\"";
    for (char c : path)
        value += c == '"' ? std::string("\"\"") : std::string(1, c);
    return value + "\"";
}

// A conversion, or a chain of them: exact, with no accuracy to state.
bool IsConversion(PJ_CONTEXT* context, const PJ* operation)
{
    const PJ_TYPE type = proj_get_type(operation);
    if (type == PJ_TYPE_CONVERSION)
        return true;
    if (type != PJ_TYPE_CONCATENATED_OPERATION)
        return false;
    // Chains can hold chains, hence the recursion; a single step that is a datum transformation
    // makes the whole chain inexact.
    for (int i = 0; i < proj_concatoperation_get_step_count(context, operation); ++i) {
        const Object step(proj_concatoperation_get_step(context, operation, i));
        if (!IsConversion(context, step.get()))
            return false;
    }
    return true;
}

// Reads `size` bytes, or as many as there are; skipped when `into` is null.
std::size_t ReadUpTo(const ByteSource& read, char* into, std::size_t size)
{
    char scratch[1 << 16];
    std::size_t done = 0;
    while (done < size) {
        const std::size_t wanted = into ? size - done : std::min(size - done, sizeof scratch);
        const std::optional<std::size_t> got = read(into ? into + done : scratch, wanted);
        if (!got || *got == 0)
            break;
        done += *got;
    }
    return done;
}

// Whether an NTv2 grid holds every node its headers count. PROJ reads a grid's nodes only as
// points need them, and a missing node reads to it as a point outside the grid. Another
// kind of file is left to PROJ.
bool NtV2Whole(const ByteSource& read)
{
    constexpr std::size_t header = 11 * 16;
    char overview[header];
    if (ReadUpTo(read, overview, header) != header || std::string_view(overview, 8) != "NUM_OREC")
        return true;
    // Its records' integers are in the byte order that makes NUM_OREC 11.
    const bool little = overview[8] == 11;
    auto integer = [little](const char* at) {
        std::uint32_t value = 0;
        for (int k = 0; k < 4; ++k)
            value |= std::uint32_t(static_cast<unsigned char>(at[little ? k : 3 - k])) << (8 * k);
        return value;
    };
    const std::uint32_t grids = integer(overview + 2 * 16 + 8);
    for (std::uint32_t g = 0; g < grids; ++g) {
        char sub[header];
        if (ReadUpTo(read, sub, header) != header)
            return false;
        const std::uint64_t nodes = integer(sub + 10 * 16 + 8);
        if (ReadUpTo(read, nullptr, static_cast<std::size_t>(nodes * 16)) != nodes * 16)
            return false;
    }
    return true;
}

// These two steps take latitude and longitude in degrees to PROJ's longitude and latitude in
// radians, and Inverted takes them back. Both leave the third coordinate, the height, as it is.
const Step ToRadians{"+proj=unitconvert +xy_in=deg +xy_out=rad"};
const Step SwapAxes{"+proj=axisswap +order=2,1"};

using Edge = ConversionPlan::Edge;

std::optional<Edge> EdgeOf(const Step& step)
{
    if (step.text == SwapAxes.text)
        return Edge::Swap;
    if (step.text == ToRadians.text)
        return step.inverse ? Edge::ToDegrees : Edge::ToRadians;
    return std::nullopt;
}

Edge Inverse(Edge edge)
{
    return edge == Edge::ToRadians ? Edge::ToDegrees : edge == Edge::ToDegrees ? Edge::ToRadians : Edge::Swap;
}

// The steps at the ends of `steps` that are edges, and the pipeline of those between them.
void Split(const Steps& steps, ConversionPlan& plan)
{
    auto first = steps.begin();
    auto last = steps.end();
    for (; first != last && EdgeOf(*first); ++first)
        plan.before.push_back(*EdgeOf(*first));
    for (; last != first && EdgeOf(last[-1]); --last)
        plan.after.insert(plan.after.begin(), *EdgeOf(last[-1]));
    // A pipeline of no step is none to PROJ.
    plan.operation = first == last ? "+proj=noop" : Pipeline(Steps(first, last));
}

void Apply(Edge edge, Point3& point)
{
    // PROJ's factor of "deg", by which unitconvert multiplies and divides.
    constexpr double degree = 0.017453292519943296;
    switch (edge) {
    case Edge::Swap:
        std::swap(point[0], point[1]);
        break;
    case Edge::ToRadians:
        point[0] *= degree;
        point[1] *= degree;
        break;
    case Edge::ToDegrees:
        point[0] /= degree;
        point[1] /= degree;
        break;
    }
}

struct Planner {
    PJ_CONTEXT* context;
    const FileFinder& find;

    [[noreturn]] static void Fail(bool unreadable, int line, std::string problem)
    {
        throw OperationError{unreadable, line, std::move(problem)};
    }

    // The step of `shift` by the grid or geoid a model names.
    std::string Grid(const NamedFile& file, const char* what, const char* shift) const
    {
        // A list of grids is split at its commas, so a path with one would name others.
        std::optional<FoundFile> found = find(file.name);
        if (!found)
            Fail(true, file.line, std::string("the ") + what + " " + Quoted(file.name) + " cannot be read");
        if (found->path.find(',') != std::string::npos)
            Fail(false, file.line, std::string("the ") + what + "'s path " + Quoted(file.name) + " holds a comma");
        // Tried alone, so that a malformed file is told at its line.
        const std::string step = std::string(shift) + " +grids=" + PathValue(found->path);
        if (!NtV2Whole(found->read) || !Object(proj_create(context, step.c_str())))
            Fail(false, file.line, Quoted(file.name) + " is no " + what + " that PROJ can read");
        return step;
    }

    // A system's coordinates to longitude and latitude in radians and the height above its
    // ellipsoid (the geoid's too with `geoid`).
    Steps ToGeographic(const CoordinateSystem& system, bool geoid) const
    {
        Steps steps;
        const ProjectionParameters& p = system.parameters;
        const std::string projection = " +lat_0=" + Text(p.lat0) + " +lon_0=" + Text(p.lon0) + " +k=" + Text(p.k0) +
                                       " +x_0=" + Text(p.fe) + " +y_0=" + Text(p.fn) + " " +
                                       EllipsoidText(system.ellipsoid);
        switch (system.coordinates) {
        case Coordinates::Geographic:
            // The input has the latitude first, in degrees.
            steps = {SwapAxes, ToRadians};
            break;
        case Coordinates::ObliqueStereographic:
        case Coordinates::TransverseMercator:
            // PROJ's projections take the easting first, so coordinates in the order N, E are
            // swapped before the unprojection.
            if (system.order == AxisOrder::NorthEast)
                steps.push_back(SwapAxes);
            // Marked inverse, since the projection itself runs from longitude and latitude to the
            // plane.
            steps.push_back({system.coordinates == Coordinates::ObliqueStereographic
                                 ? "+proj=sterea" + projection
                                 // The exact series, whatever a proj.ini says.
                                 : "+proj=tmerc +algo=poder_engsager" + projection,
                             true});
            break;
        case Coordinates::Crs:
            steps = CrsToGeographic(system);
            break;
        }
        // This comes last because the grid is looked up by longitude and latitude in radians. The
        // multiplier 1 adds the grid's value: H = 100 over a geoid height of 35 gives h = 135.
        // When the steps are inverted for the second system, the value is subtracted.
        if (geoid && system.geoid)
            steps.push_back({Grid(*system.geoid, "geoid", "+proj=vgridshift") + " +multiplier=1"});
        return steps;
    }

    // An EPSG system to latitude and longitude in degrees on its own datum, then to radians.
    Steps CrsToGeographic(const CoordinateSystem& system) const
    {
        const Object crs(proj_create(context, system.crs.c_str()));
        const Object base(proj_crs_get_geodetic_crs(context, crs.get()));
        const Object datum(proj_crs_get_datum_forced(context, base.get()));
        const Object axes(
            proj_create_ellipsoidal_2D_cs(context, PJ_ELLPS2D_LATITUDE_LONGITUDE, "degree", 0.0174532925199433));
        const Object geographic(proj_create_geographic_crs_from_datum(context, "", datum.get(), axes.get()));
        const Object conversion(proj_create_crs_to_crs_from_pj(context, crs.get(), geographic.get(), nullptr, nullptr));
        const char* definition =
            conversion ? proj_as_proj_string(context, conversion.get(), PJ_PROJ_5, nullptr) : nullptr;
        if (!definition)
            Fail(false, 0, "PROJ cannot take " + Quoted(system.crs) + " to its latitude and longitude");
        Steps steps = StepsOf(ExactTransverseMercator(definition));
        steps.push_back(SwapAxes);
        steps.push_back(ToRadians);
        return steps;
    }

    // The steps between the two systems' common states: through geocentric coordinates for a
    // Helmert change or a mere change of ellipsoid, or directly on longitude and latitude for a
    // grid.
    Steps DatumChangeOf(const Model& model) const
    {
        const std::string cart1 = "+proj=cart " + EllipsoidText(model.first.ellipsoid);
        const std::string cart2 = "+proj=cart " + EllipsoidText(model.second.ellipsoid);
        const Helmert& h = model.helmert;
        switch (model.change) {
        case DatumChange::Helmert:
            // The parameters are passed on unscaled, so they must be in PROJ's units: metres,
            // arc-seconds and parts per million. The convention decides the sign of the rotations.
            // Parameters stated from second to first run as an inverse step, so the chain as a
            // whole still leads from first to second.
            return {{cart1},
                    {"+proj=helmert +x=" + Text(h.tx) + " +y=" + Text(h.ty) + " +z=" + Text(h.tz) +
                         " +rx=" + Text(h.rx) + " +ry=" + Text(h.ry) + " +rz=" + Text(h.rz) + " +s=" + Text(h.ds) +
                         " +convention=" + (model.coordinateFrame ? "coordinate_frame" : "position_vector"),
                     model.direction == HelmertDirection::SecondToFirst},
                    {cart2, true}};
        case DatumChange::None:
            // On equal ellipsoids nothing changes and no steps are needed. Otherwise the
            // geocentric position is kept and the geographic figures move: latitude 0 at height 0
            // on a = 6378245 comes out at height 108 on a = 6378137.
            if (model.first.ellipsoid.a == model.second.ellipsoid.a &&
                model.first.ellipsoid.inverseFlattening == model.second.ellipsoid.inverseFlattening)
                return {};
            return {{cart1}, {cart2, true}};
        case DatumChange::Grid:
            return {{Grid(model.grid, "grid", "+proj=hgridshift")}};
        case DatumChange::Crs:
            // Make sends this case to CrsOperation, which writes the whole pipeline, so there is
            // no step to give here.
            break;
        }
        return {};
    }

    // PROJ's own operation between two EPSG systems: the first of those it ranks best for
    // the area that states its accuracy, never a ballpark one, and no other in its place.
    std::string CrsOperation(const Model& model) const
    {
        const Object source(proj_create(context, model.first.crs.c_str()));
        const Object target(proj_create(context, model.second.crs.c_str()));
        PJ_OPERATION_FACTORY_CONTEXT* factory = proj_create_operation_factory_context(context, nullptr);
        proj_operation_factory_context_set_allow_ballpark_transformations(context, factory, 0);
        proj_operation_factory_context_set_spatial_criterion(context, factory,
                                                             PROJ_SPATIAL_CRITERION_PARTIAL_INTERSECTION);
        proj_operation_factory_context_set_grid_availability_use(context, factory,
                                                                 PROJ_GRID_AVAILABILITY_USED_FOR_SORTING);
        if (model.area)
            proj_operation_factory_context_set_area_of_interest(context, factory, model.area->west, model.area->south,
                                                                model.area->east, model.area->north);
        const std::unique_ptr<PJ_OBJ_LIST, DestroyList> operations(
            proj_create_operations(context, source.get(), target.get(), factory));
        proj_operation_factory_context_destroy(factory);
        const int count = operations ? proj_list_get_count(operations.get()) : 0;
        for (int i = 0; i < count; ++i) {
            const Object operation(proj_list_get(context, operations.get(), i));
            if (proj_coordoperation_has_ballpark_transformation(context, operation.get()) ||
                (proj_coordoperation_get_accuracy(context, operation.get()) < 0 &&
                 !IsConversion(context, operation.get())))
                continue;
            for (int g = 0; g < proj_coordoperation_get_grid_used_count(context, operation.get()); ++g) {
                const char* name = nullptr;
                int available = 0;
                proj_coordoperation_get_grid_used(context, operation.get(), g, &name, nullptr, nullptr, nullptr,
                                                  nullptr, nullptr, &available);
                if (!available)
                    Fail(true, 0,
                         "the grid " + Quoted(name ? name : "") + " that PROJ's operation from " + model.first.crs +
                             " to " + model.second.crs + " needs cannot be read beside the model file");
            }
            const char* definition = proj_as_proj_string(context, operation.get(), PJ_PROJ_5, nullptr);
            if (!definition)
                break;
            // A grid PROJ would skip where it is missing is one the conversion needs.
            std::string text = ExactTransverseMercator(definition);
            for (std::size_t at = text.find("=@"); at != std::string::npos; at = text.find("=@", at))
                text.erase(at + 1, 1);
            for (std::size_t at = text.find(",@"); at != std::string::npos; at = text.find(",@", at))
                text.erase(at + 1, 1);
            return text;
        }
        Fail(false, 0,
             "PROJ knows no operation of stated accuracy from " + model.first.crs + " to " + model.second.crs +
                 (model.area ? " in the model's area" : ""));
    }

    // A system to latitude and longitude in degrees, where a look-up needs it.
    std::string Locate(const CoordinateSystem& system) const
    {
        // The geoid is left out because PlaceOf reads just the latitude and longitude of the
        // result.
        Steps steps = ToGeographic(system, false);
        Append(steps, Inverted({SwapAxes, ToRadians}));
        return Pipeline(steps);
    }
};

}  // namespace

std::variant<Conversion, OperationError> Conversion::Make(const Model& model, const ProjSetup& setup,
                                                          const FileFinder& find)
{
    auto plan = std::make_shared<ConversionPlan>(model, setup);
    try {
        ProjContext context(setup.database, setup.folder);
        const Planner planner{context.Get(), find};
        if (model.change == DatumChange::Crs) {
            plan->forward = planner.CrsOperation(model);
            plan->operation = plan->forward;
        } else {
            Steps steps = planner.ToGeographic(model.first, true);
            Append(steps, planner.DatumChangeOf(model));
            Append(steps, Inverted(planner.ToGeographic(model.second, true)));
            plan->forward = Pipeline(steps);
            Split(steps, *plan);
        }
        if (model.area) {
            if (!model.first.latLon)
                plan->locateFirst = planner.Locate(model.first);
            if (!model.second.latLon)
                plan->locateSecond = planner.Locate(model.second);
        }
    } catch (const OperationError& error) {
        return error;
    }
    Conversion conversion(plan);
    if (!conversion.operation_)
        return OperationError{false, 0,
                              "PROJ cannot make the model's operation: " +
                                  std::string(proj_context_errno_string(
                                      conversion.context_->Get(), proj_context_errno(conversion.context_->Get())))};
    return conversion;
}

Conversion::Conversion(std::shared_ptr<const ConversionPlan> plan)
    : plan_(std::move(plan)), context_(std::make_unique<ProjContext>(plan_->setup.database, plan_->setup.folder))
{
    PJ_CONTEXT* context = context_->Get();
    operation_ = proj_create(context, plan_->operation.c_str());
    if (!plan_->locateFirst.empty())
        locateFirst_ = proj_create(context, plan_->locateFirst.c_str());
    if (!plan_->locateSecond.empty())
        locateSecond_ = proj_create(context, plan_->locateSecond.c_str());
}

// The objects go first, while their context still exists: `context_` is a member and is destroyed
// after this body. Null pointers, as a move leaves them, are accepted.
Conversion::~Conversion()
{
    for (PJ* object : {operation_, locateFirst_, locateSecond_})
        proj_destroy(object);
}

Conversion::Conversion(Conversion&& other) noexcept
    : plan_(std::move(other.plan_)), context_(std::move(other.context_)), operation_(other.operation_),
      locateFirst_(other.locateFirst_), locateSecond_(other.locateSecond_)
{
    // The PROJ objects are plain pointers, so without this both destructors would destroy them.
    other.operation_ = other.locateFirst_ = other.locateSecond_ = nullptr;
}

// Swapping everything keeps each object with the context it was made on; what this conversion held
// is freed when `other` is destroyed.
Conversion& Conversion::operator=(Conversion&& other) noexcept
{
    std::swap(plan_, other.plan_);
    std::swap(context_, other.context_);
    std::swap(operation_, other.operation_);
    std::swap(locateFirst_, other.locateFirst_);
    std::swap(locateSecond_, other.locateSecond_);
    return *this;
}

Conversion Conversion::Copy() const
{
    Conversion copy(plan_);
    // A locator must be null exactly when the plan has no text for it. Text without an object
    // means that PROJ failed this time, after a missing grid or database for example.
    if (!copy.operation_ || (copy.locateFirst_ == nullptr) != plan_->locateFirst.empty() ||
        (copy.locateSecond_ == nullptr) != plan_->locateSecond.empty())
        throw std::runtime_error("PROJ could not make the model's operation again.");
    return copy;
}

// The text belongs to the shared plan, so the reference lasts as long as a conversion holds that
// plan. A conversion that was moved from has none and must not be asked.
const std::string& Conversion::Definition() const
{
    return plan_->forward;
}

namespace {

// Runs one point through an operation, with the time coordinate at 0. Degrees and axis order need
// no care here, since the pipelines have steps for both.
std::optional<Point3> Transformed(PJ* operation, PJ_DIRECTION direction, const Point3& point)
{
    PJ_COORD coordinate = proj_coord(point[0], point[1], point[2], 0);
    coordinate = proj_trans(operation, direction, coordinate);
    // PROJ marks a point it cannot convert, one outside a grid say, with HUGE_VAL.
    if (coordinate.v[0] == HUGE_VAL || coordinate.v[1] == HUGE_VAL || coordinate.v[2] == HUGE_VAL)
        return std::nullopt;
    return Point3{coordinate.v[0], coordinate.v[1], coordinate.v[2]};
}

}  // namespace

std::optional<Point3> Conversion::Convert(bool reversed, const Point3& point)
{
    const SystemReach& from = reversed ? plan_->secondReach : plan_->firstReach;
    const SystemReach& to = reversed ? plan_->firstReach : plan_->secondReach;
    if (!from.Holds(point))
        return std::nullopt;
    Point3 given = point;
    if (reversed)
        for (auto edge = plan_->after.rbegin(); edge != plan_->after.rend(); ++edge)
            Apply(Inverse(*edge), given);
    else
        for (Edge edge : plan_->before)
            Apply(edge, given);
    std::optional<Point3> result = Transformed(operation_, reversed ? PJ_INV : PJ_FWD, given);
    if (!result)
        return std::nullopt;
    if (reversed)
        for (auto edge = plan_->before.rbegin(); edge != plan_->before.rend(); ++edge)
            Apply(Inverse(*edge), *result);
    else
        for (Edge edge : plan_->after)
            Apply(edge, *result);
    if (!to.Holds(*result))
        return std::nullopt;
    return result;
}

std::optional<Point3> Conversion::Forward(const Point3& point)
{
    return Convert(false, point);
}

std::optional<Point3> Conversion::Reverse(const Point3& point)
{
    return Convert(true, point);
}

// The area is tested before the heights, so a point that fails both is told as OutsideArea.
// `given` and `converted` must be the input and result of a conversion in the same direction as
// `reversed` says.
Conversion::Place Conversion::PlaceOf(bool reversed, const Point3& given, const Point3& converted, bool height)
{
    if (plan_->area) {
        const CoordinateSystem& from = reversed ? plan_->second : plan_->first;
        const CoordinateSystem& to = reversed ? plan_->first : plan_->second;
        // The given point serves when its side is latitude and longitude, else the converted one
        // when its side is. Only when neither is does the given point have to be unprojected.
        Point3 place = given;
        if (!from.latLon && to.latLon) {
            place = converted;
        } else if (!from.latLon) {
            // The locator is that of the given point's side, the second system when reversed. It
            // always runs forward, as its text leads from the system to latitude and longitude.
            const std::optional<Point3> unprojected =
                Transformed(reversed ? locateSecond_ : locateFirst_, PJ_FWD, given);
            if (!unprojected)
                return Place::OutsideArea;
            place = *unprojected;
        }
        if (!InArea(*plan_->area, place[0], place[1]))
            return Place::OutsideArea;
    }
    const std::optional<HeightRange>& heights = plan_->heights;
    // Both ends belong to the range. The lambda reads `heights` without a check, so the test below
    // must ask whether there is a range first.
    auto inRange = [&](double h) { return heights->lowest <= h && h <= heights->highest; };
    if (height && heights && !(inRange(given[2]) && inRange(converted[2])))
        return Place::OutsideHeights;
    return Place::Inside;
}

}  // namespace velquor
