#pragma once

#include "velquor/geodesy/Model.h"
#include "velquor/geodesy/Proj.h"

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velquor {

// Where a model file is wrong: its 1-based line (0 for the file as a whole) and what is wrong.
struct ModelError {
    int line;
    std::string problem;
};

// Reads a model file (*.mtr or *.mtrs, the same syntax): its models, in file order.
// The first problem found stops the reading. The database knows the ellipsoids and EPSG systems.
std::variant<std::vector<Model>, ModelError> ParseModels(std::string_view text, ProjDatabase& database);

// Reads a model file and picks the model at a 1-based index.
std::variant<Model, ModelError> SelectModel(std::string_view text, int index, ProjDatabase& database);

}  // namespace velquor
