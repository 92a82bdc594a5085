#pragma once

// PROJ as the tests use it: Debian's database, and files by the paths they are given.

#include "velquor/geodesy/ModelText.h"
#include "velquor/geodesy/Proj.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace velquor {

// The proj.db beside the test program, where the build puts one (the working folder of its
// run), else PROJ's own.
inline ProjDatabase& Database()
{
    static ProjDatabase database(std::filesystem::exists("proj.db") ? "proj.db" : "");
    return database;
}

// Paths as PROJ takes them, in UTF-8, on every system.
inline std::filesystem::path PathOf(std::string_view utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}
inline std::string Utf8Of(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// A file of the model as written, opened if it is there; relative ones under `folder`.
inline FileFinder FilesIn(std::string folder)
{
    return [folder](std::string_view written) -> std::optional<FoundFile> {
        std::filesystem::path path = PathOf(written);
        if (path.is_relative())
            path = PathOf(folder) / path;
        auto file = std::make_shared<std::ifstream>(path, std::ios::binary);
        if (!std::filesystem::is_regular_file(path) || !*file)
            return std::nullopt;
        ByteSource read = [file](char* buffer, std::size_t size) -> std::optional<std::size_t> {
            file->read(buffer, static_cast<std::streamsize>(size));
            return static_cast<std::size_t>(file->gcount());
        };
        return FoundFile{Utf8Of(path), read};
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
