/*
 * Turns a request kind and the job's fields into the converter's parameter text. Each kind has two
 * constant tables, one of the fields that must be filled and one of the argument slots in output
 * order; FirstEmptyMember reads the first, MakeRequest the second, and BuildCommandLine quotes and
 * joins the result. Building does not check the required fields, so a caller that needs them
 * filled asks FirstEmptyMember beforehand.
 */
#include "ConverterRequest.h"

#include "platform/DecimalText.h"

#include <cstdlib>
#include <span>

namespace {

// One slot of the command line. A new slot also needs a case in ArgumentText, which aborts on a
// value it does not know.
enum class Arg {
    SlashF,
    SlashD,
    LetterF,
    ModelFile,
    ModelIndex,
    ReversedLetter,
    CoordInput,
    CoordOutput,
    EntitiesInput,
    EntitiesOutput,
    WindowHandle,
};

using Member = std::wstring JobFields::*;

// The spans only point at the constant arrays below, which live as long as the program, so a
// Recipe can be returned by value.
struct Recipe {
    std::span<const Member> required;  // in the order they are tested
    std::span<const Arg> arguments;
};

constexpr Member ConvertFileNeeds[] = {&JobFields::ModelFile, &JobFields::CoordInput, &JobFields::CoordOutput};
constexpr Arg ConvertFileArgs[] = {Arg::SlashF,     Arg::ModelFile,   Arg::ModelIndex, Arg::ReversedLetter,
                                   Arg::CoordInput, Arg::CoordOutput, Arg::LetterF,    Arg::WindowHandle};
constexpr Member ToKmzNeeds[] = {&JobFields::ModelFile, &JobFields::EntitiesInput, &JobFields::EntitiesOutput};
constexpr Arg ToKmzArgs[] = {Arg::SlashD,  Arg::ModelFile,      Arg::ModelIndex, Arg::EntitiesInput,
                             Arg::LetterF, Arg::EntitiesOutput, Arg::LetterF};
constexpr Member ToEarthNeeds[] = {&JobFields::ModelFile, &JobFields::EntitiesInput};
constexpr Arg ToEarthArgs[] = {Arg::SlashD, Arg::ModelFile, Arg::ModelIndex, Arg::EntitiesInput, Arg::LetterF};

Recipe RecipeFor(RequestKind kind)
{
    switch (kind) {
    case RequestKind::ConvertFile:
        return {ConvertFileNeeds, ConvertFileArgs};
    case RequestKind::EntitiesToKmz:
        return {ToKmzNeeds, ToKmzArgs};
    case RequestKind::EntitiesToEarth:
        return {ToEarthNeeds, ToEarthArgs};
    }
    // A request kind outside the enumeration.
    std::abort();
}

std::wstring ArgumentText(Arg arg, const JobFields& fields, std::uintptr_t window)
{
    switch (arg) {
    case Arg::SlashF:
        return L"/F";
    case Arg::SlashD:
        return L"/D";
    case Arg::LetterF:
        return L"F";
    case Arg::ModelFile:
        return fields.ModelFile;
    case Arg::ModelIndex:
        return DecimalText(fields.ModelIndex);
    case Arg::ReversedLetter:
        return fields.UseReversed ? L"T" : L"F";
    case Arg::CoordInput:
        return fields.CoordInput;
    case Arg::CoordOutput:
        return fields.CoordOutput;
    case Arg::EntitiesInput:
        return fields.EntitiesInput;
    case Arg::EntitiesOutput:
        return fields.EntitiesOutput;
    // For example, 0xFFFFFFFF80010002 is cut to 0x80010002 and written as 2147549186.
    case Arg::WindowHandle:
        // Window handles carry 32 significant bits, written unsigned.
        return DecimalText(static_cast<std::uint32_t>(window));
    }
    // An argument outside the enumeration.
    std::abort();
}

}  // namespace

// The result points into `fields`, so it is valid only as long as that object, and its address
// tells the caller which member is empty.
const std::wstring* FirstEmptyMember(RequestKind kind, const JobFields& fields)
{
    for (Member member : RecipeFor(kind).required)
        if ((fields.*member).empty())
            return &(fields.*member);
    return nullptr;
}

ConverterRequest MakeRequest(RequestKind kind, const JobFields& fields, std::uintptr_t window)
{
    ConverterRequest request;
    for (Arg arg : RecipeFor(kind).arguments)
        request.arguments.push_back(ArgumentText(arg, fields, window));
    return request;
}

// An empty text gives a bare pair of quotes, so the argument keeps its place.
std::wstring QuoteArgument(std::wstring_view text)
{
    std::wstring quoted;
    quoted.reserve(text.size() + 2);
    quoted += L'"';
    quoted += text;
    quoted += L'"';
    return quoted;
}

std::wstring BuildCommandLine(RequestKind kind, const JobFields& fields, std::uintptr_t window)
{
    std::wstring line;
    for (const std::wstring& argument : MakeRequest(kind, fields, window).arguments) {
        // A quoted argument has at least two characters, so the line is empty only before the
        // first one. EntitiesToEarth with model file a, index 3 and entities input b gives "/D"
        // "a" "3" "b" "F".
        if (!line.empty())
            line += L' ';
        line += QuoteArgument(argument);
    }
    return line;
}
