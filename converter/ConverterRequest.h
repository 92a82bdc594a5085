#pragma once

#include "job/JobFields.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class RequestKind { ConvertFile, EntitiesToKmz, EntitiesToEarth };

// One start of the converter, built afresh on each click.
struct ConverterRequest {
    std::vector<std::wstring> arguments;
};

// The first member the request needs that is empty, or nullptr when none is.
const std::wstring* FirstEmptyMember(RequestKind kind, const JobFields& fields);

ConverterRequest MakeRequest(RequestKind kind, const JobFields& fields, std::uintptr_t window);

std::wstring QuoteArgument(std::wstring_view text);

// The arguments, each quoted, separated by single spaces: the parameter text the converter is
// started with, passed to the shell as it stands.
std::wstring BuildCommandLine(RequestKind kind, const JobFields& fields, std::uintptr_t window);
