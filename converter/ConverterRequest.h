#pragma once

#include "job/JobFields.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class RequestKind { ConvertFile, EntitiesToKmz, EntitiesToEarth };

// One start of the converter, built afresh on each click.
struct ConverterRequest {
    RequestKind kind;
    std::vector<std::string> arguments;
    std::uintptr_t ownerWindow;
};

// The first member the request needs that is empty, or nullptr when none is.
const std::string* FirstEmptyMember(RequestKind kind, const JobFields& fields);

ConverterRequest MakeRequest(RequestKind kind, const JobFields& fields, std::uintptr_t window);

std::string QuoteArgument(std::string_view text);

// The arguments, each quoted, separated by single spaces.
std::string BuildCommandLine(RequestKind kind, const JobFields& fields, std::uintptr_t window);
