#pragma once

// What the reference converter writes, worked out in the driver by the converter's own logic,
// and the files the tests compare with it.

#include "velquor/Request.h"

#include <optional>
#include <string>
#include <string_view>

std::optional<std::string> ReadBytes(const std::wstring& path);
void WriteBytes(const std::wstring& path, std::string_view bytes);

// The bytes the converter writes for a request, or nothing when it fails on it.
std::optional<std::string> ExpectedOutput(const velquor::Request& request);
