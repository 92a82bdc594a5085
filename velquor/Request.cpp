#include "velquor/Request.h"

#include <limits>

namespace velquor {

namespace {

bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

std::optional<std::uint64_t> Decimal(std::wstring_view text)
{
    if (text.empty() || text.size() > 10)
        return std::nullopt;
    std::uint64_t value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - L'0');
    }
    return value;
}

// An argument's place and meaning, for the reason given when it is refused.
std::wstring Refusal(std::size_t place, const std::wstring& argument, const wchar_t* expected)
{
    return L"Argument " + std::to_wstring(place + 1) + L" is \"" + argument + L"\"; expected " + expected + L".\n\n" +
           Usage;
}

}  // namespace

std::optional<std::vector<std::wstring>> CommandArguments(std::wstring_view line)
{
    std::size_t at = 0;
    // The program's own name: quoted or up to the first blank, as Windows starts programs.
    if (!line.empty() && line[0] == L'"') {
        at = line.find(L'"', 1);
        at = at == std::wstring_view::npos ? line.size() : at + 1;
    } else {
        while (at < line.size() && !IsBlank(line[at]))
            ++at;
    }
    std::vector<std::wstring> arguments;
    for (;;) {
        while (at < line.size() && IsBlank(line[at]))
            ++at;
        if (at == line.size())
            return arguments;
        if (line[at] == L'"') {
            std::size_t close = line.find(L'"', at + 1);
            if (close == std::wstring_view::npos)
                return std::nullopt;
            arguments.emplace_back(line.substr(at + 1, close - at - 1));
            at = close + 1;
        } else {
            std::size_t end = at;
            while (end < line.size() && !IsBlank(line[end]))
                ++end;
            arguments.emplace_back(line.substr(at, end - at));
            at = end;
        }
    }
}

std::variant<Request, std::wstring> ParseRequest(const std::vector<std::wstring>& a)
{
    Request request;
    if (a.size() == 8 && a[0] == L"/F")
        request.kind = RequestKind::ConvertFile;
    else if (a.size() == 7 && a[0] == L"/D")
        request.kind = RequestKind::EntitiesToKmz;
    else if (a.size() == 5 && a[0] == L"/D")
        request.kind = RequestKind::EntitiesToEarth;
    else
        return std::wstring(L"These arguments ask for nothing Velquor.exe does.\n\n") + Usage;

    auto pathAt = [&](std::size_t place, std::wstring& member) -> bool {
        member = a[place];
        return !member.empty();
    };
    if (!pathAt(1, request.modelFile))
        return Refusal(1, a[1], L"the model file");
    std::optional<std::uint64_t> index = Decimal(a[2]);
    if (!index || *index < 1 || *index > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
        return Refusal(2, a[2], L"the model index, a whole number of 1 or more");
    request.modelIndex = static_cast<int>(*index);

    if (request.kind == RequestKind::ConvertFile) {
        if (a[3] != L"T" && a[3] != L"F")
            return Refusal(3, a[3], L"T to run the model reversed, or F");
        request.reversed = a[3] == L"T";
        if (!pathAt(4, request.input))
            return Refusal(4, a[4], L"the coordinate file");
        if (!pathAt(5, request.output))
            return Refusal(5, a[5], L"the CSV file to write");
        if (a[6] != L"F")
            return Refusal(6, a[6], L"F");
        std::optional<std::uint64_t> window = Decimal(a[7]);
        if (!window || *window == 0 || *window > std::numeric_limits<std::uint32_t>::max())
            return Refusal(7, a[7], L"the window to report to, as a decimal number");
        request.window = static_cast<std::uint32_t>(*window);
        return request;
    }
    if (!pathAt(3, request.input))
        return Refusal(3, a[3], L"the entities file");
    if (a[4] != L"F")
        return Refusal(4, a[4], L"F");
    if (request.kind == RequestKind::EntitiesToKmz) {
        if (!pathAt(5, request.output))
            return Refusal(5, a[5], L"the KMZ file to write");
        if (a[6] != L"F")
            return Refusal(6, a[6], L"F");
    }
    return request;
}

}  // namespace velquor
