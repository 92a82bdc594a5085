#include "ModelIndex.h"

#include "platform/DecimalText.h"

#include <algorithm>
#include <limits>

namespace {

int DigitValue(wchar_t c, int base)
{
    int value = c >= L'0' && c <= L'9'   ? c - L'0'
                : c >= L'a' && c <= L'f' ? c - L'a' + 10
                : c >= L'A' && c <= L'F' ? c - L'A' + 10
                                         : base;
    return value < base ? value : -1;
}

std::int32_t Pinned(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, ModelIndexMin, ModelIndexMax));
}

}  // namespace

std::optional<std::int32_t> ParseModelIndex(std::wstring_view text)
{
    std::size_t i = text.find_first_not_of(L' ');
    if (i == std::wstring_view::npos)
        return std::nullopt;
    bool negative = text[i] == L'-';
    if (text[i] == L'+' || text[i] == L'-')
        ++i;
    std::wstring_view digits = text.substr(i);
    int base = 10;
    if (digits.starts_with(L'$') || digits.starts_with(L'x') || digits.starts_with(L'X')) {
        base = 16;
        digits.remove_prefix(1);
    } else if (digits.starts_with(L"0x") || digits.starts_with(L"0X")) {
        base = 16;
        digits.remove_prefix(2);
    }
    if (digits.empty())
        return std::nullopt;
    // Magnitudes up to 2^31 are needed for the smallest number; anything larger fails.
    constexpr std::int64_t limit = std::int64_t{1} << 31;
    std::int64_t magnitude = 0;
    for (wchar_t c : digits) {
        int digit = DigitValue(c, base);
        if (digit < 0)
            return std::nullopt;
        magnitude = magnitude * base + digit;
        if (magnitude > limit)
            return std::nullopt;
    }
    std::int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::int32_t ReadModelIndex(std::wstring_view text)
{
    return ParseModelIndex(text).value_or(ModelIndexMin);
}

std::optional<std::wstring> PinnedModelIndex(std::wstring_view text)
{
    std::optional<std::int32_t> value = ParseModelIndex(text);
    if (!value || Pinned(*value) == *value)
        return std::nullopt;
    return DecimalText(Pinned(*value));
}

std::wstring StepModelIndex(std::wstring_view text, int delta)
{
    return DecimalText(Pinned(std::int64_t{ReadModelIndex(text)} + delta));
}

KeyDecision DecideModelIndexKey(wchar_t key, wchar_t decimalSeparator)
{
    if (key == L'\r')
        return KeyDecision::Swallow;
    bool accepted = (key >= L'0' && key <= L'9') || key == L'+' || key == L'-' || key == decimalSeparator ||
                    static_cast<unsigned>(key) < 32;
    return accepted ? KeyDecision::Accept : KeyDecision::SwallowWithBeep;
}
