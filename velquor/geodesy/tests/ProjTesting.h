#pragma once

// PROJ as the tests use it: Debian's database, and files by the paths they are given.

#include "velquor/geodesy/ModelText.h"
#include "velquor/geodesy/Proj.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace velquor {

inline ProjDatabase& Database()
{
    static ProjDatabase database("");
    return database;
}

// A file of the model as written, if it is there; relative ones under `folder`.
inline FileFinder FilesIn(std::string folder)
{
    return [folder](std::string_view written) -> std::optional<std::string> {
        std::filesystem::path path(written);
        if (path.is_relative())
            path = std::filesystem::path(folder) / path;
        if (!std::filesystem::is_regular_file(path))
            return std::nullopt;
        return path.string();
    };
}

inline std::variant<Conversion, OperationError> MakeIn(const Model& model, const std::string& folder)
{
    return Conversion::Make(model, {Database().Path(), folder}, FilesIn(folder));
}

// The model's conversion; a test of a model that cannot be made fails.
inline Conversion Made(const Model& model, const std::string& folder = ".")
{
    auto made = MakeIn(model, folder);
    if (const auto* error = std::get_if<OperationError>(&made)) {
        ADD_FAILURE() << "line " << error->line << ": " << error->problem;
        throw std::runtime_error(error->problem);
    }
    return std::get<Conversion>(std::move(made));
}

}  // namespace velquor
