// Properties: every member reaches the command line unchanged inside its quotes, and the
// line is the quoted arguments joined by single spaces.
#include "FuzzText.h"
#include "converter/ConverterRequest.h"
#include "platform/DecimalText.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    if (size < 13)
        return 0;
    JobFields fields;
    std::uint64_t window;
    std::memcpy(&window, data, 8);
    std::int32_t index;
    std::memcpy(&index, data + 8, 4);
    fields.ModelIndex = index;
    fields.UseReversed = data[12] & 1;
    auto kind = static_cast<RequestKind>((data[12] >> 1) % 3);
    std::wstring text = Utf16Units(data + 13, size - 13);
    std::wstring_view rest = text;
    std::wstring* members[] = {&fields.ModelFile, &fields.CoordInput, &fields.CoordOutput, &fields.EntitiesInput,
                               &fields.EntitiesOutput};
    for (std::wstring* member : members) {
        std::size_t end = rest.find(L'\n');
        *member = std::wstring(rest.substr(0, end));
        rest = end == std::wstring_view::npos ? std::wstring_view() : rest.substr(end + 1);
    }

    ConverterRequest request = MakeRequest(kind, fields, static_cast<std::uintptr_t>(window));
    std::wstring expected;
    for (const std::wstring& argument : request.arguments)
        expected += (expected.empty() ? L"\"" : L" \"") + argument + L"\"";
    std::wstring line = BuildCommandLine(kind, fields, static_cast<std::uintptr_t>(window));
    if (line != expected)
        std::abort();
    if (line.find(QuoteArgument(fields.ModelFile)) == std::wstring::npos)
        std::abort();
    if (kind == RequestKind::ConvertFile && request.arguments.back() != DecimalText(static_cast<std::uint32_t>(window)))
        std::abort();
    return 0;
}
