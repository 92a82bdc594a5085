#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

// A fresh folder of this test's own, removed afterwards; the current directory is restored.
class TempFolder : public testing::Test {
protected:
    void SetUp() override
    {
        saved_ = fs::current_path();
        root_ = fs::temp_directory_path() / ("vodava-" + std::to_string(GetCurrentProcessId()));
        fs::create_directories(root_);
    }
    void TearDown() override
    {
        fs::current_path(saved_);
        fs::remove_all(root_);
    }
    static void Touch(const fs::path& file) { std::ofstream(file).put('x'); }

    fs::path saved_, root_;
};
