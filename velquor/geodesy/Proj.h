#pragma once

// The conversions' engine, PROJ: its database for the names a model file gives, and a
// model's two systems and datum change as one PROJ operation.

#include "velquor/geodesy/Model.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

struct pj_ctx;
struct PJconsts;

namespace velquor {

// A PROJ context of the converter's settings: never the network, grids only where the
// model says, and the database given, whatever the user's PROJ settings say.
class ProjContext {
public:
    // `database` is proj.db's path in UTF-8, empty for PROJ's own; `folder` the one folder
    // where grids named without a path are looked for, empty for none.
    ProjContext(const std::string& database, const std::string& folder);
    ~ProjContext();
    ProjContext(const ProjContext&) = delete;
    ProjContext& operator=(const ProjContext&) = delete;

    pj_ctx* Get() const { return context_; }
    // The database it opened, or empty when it opened none.
    std::string Database() const;

private:
    pj_ctx* context_;
};

// What a system named by its EPSG code is, as PROJ's database says.
struct CrsFacts {
    std::vector<Axis> axes;
    bool latLon;
    Ellipsoid ellipsoid;
};

// The names of PROJ's database that a model file may use.
class ProjDatabase {
public:
    // `database` as for ProjContext.
    explicit ProjDatabase(const std::string& database);

    // The database's path, for the conversions' own contexts.
    std::string Path() const { return context_.Database(); }
    // An ellipsoid by its EPSG name, written exactly; "GRS80" is GRS 1980's.
    std::optional<Ellipsoid> FindEllipsoid(std::string_view name);
    // A geographic or projected system by its code, "EPSG:25834"; nullopt when the database
    // has none, and `problem` says why.
    std::optional<CrsFacts> FindCrs(std::string_view code, std::string& problem);

private:
    ProjContext context_;
};

// Why a model cannot be made into an operation: a file that cannot be read (error 2) or any
// other fault of the model (error 3), at its line.
struct OperationError {
    bool unreadable = false;
    int line = 0;
    std::string problem;
};

// A file named in a model (as written) to its full path in UTF-8, or nullopt when it cannot
// be read.
using FileFinder = std::function<std::optional<std::string>(std::string_view written)>;

// What a conversion needs of PROJ: the database, and the model file's folder (UTF-8), where
// an operation between two EPSG systems finds its grids.
struct ProjSetup {
    std::string database;
    std::string folder;
};

struct ConversionPlan;

// A model's conversion, for one thread at a time; Copy gives another thread its own.
class Conversion {
public:
    static std::variant<Conversion, OperationError> Make(const Model& model, const ProjSetup& setup,
                                                         const FileFinder& find);
    ~Conversion();
    Conversion(Conversion&&) noexcept;
    Conversion& operator=(Conversion&&) noexcept;

    // The same conversion on a context of its own; throws when PROJ fails to make it again.
    Conversion Copy() const;

    // First system to second (Forward) and second to first (Reverse). Nothing when the point
    // cannot be converted: outside what either system holds, as given or as it comes out,
    // outside a grid, or where the projection does not reach.
    std::optional<Point3> Forward(const Point3& point);
    std::optional<Point3> Reverse(const Point3& point);

    // Whether a point and its conversion lie where the model holds, as far as the model says:
    // in its area of use, looked up on the side that is geographic (the given point
    // unprojected when neither is), and, with `height`, both heights in its range.
    enum class Place { Inside, OutsideArea, OutsideHeights };
    Place PlaceOf(bool reversed, const Point3& given, const Point3& converted, bool height);

    // PROJ's definition of the operation, first system to second.
    const std::string& Definition() const;

private:
    explicit Conversion(std::shared_ptr<const ConversionPlan> plan);
    std::optional<Point3> Convert(bool reversed, const Point3& point);

    std::shared_ptr<const ConversionPlan> plan_;
    std::unique_ptr<ProjContext> context_;
    PJconsts* operation_ = nullptr;
    PJconsts* locateFirst_ = nullptr;  // a system to latitude and longitude, when needed
    PJconsts* locateSecond_ = nullptr;
};

}  // namespace velquor
