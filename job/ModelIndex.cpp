#include "ModelIndex.h"

#include <algorithm>
#include <limits>

namespace {

int DigitValue(char c, int base)
{
    int value = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : base;
    return value < base ? value : -1;
}

std::int32_t Pinned(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, ModelIndexMin, ModelIndexMax));
}

}  // namespace

std::optional<std::int32_t> ParseModelIndex(std::string_view text)
{
    std::size_t i = text.find_first_not_of(' ');
    if (i == std::string_view::npos)
        return std::nullopt;
    bool negative = text[i] == '-';
    if (text[i] == '+' || text[i] == '-')
        ++i;
    int base = 10;
    if (text.substr(i, 1) == "$" || text.substr(i, 1) == "x" || text.substr(i, 1) == "X") {
        base = 16;
        i += 1;
    } else if (text.substr(i, 2) == "0x" || text.substr(i, 2) == "0X") {
        base = 16;
        i += 2;
    }
    if (i == text.size())
        return std::nullopt;
    // Magnitudes up to 2^31 are needed for the smallest number; anything larger fails.
    constexpr std::int64_t limit = std::int64_t{1} << 31;
    std::int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        int digit = DigitValue(text[i], base);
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

std::int32_t ReadModelIndex(std::string_view text)
{
    return ParseModelIndex(text).value_or(ModelIndexMin);
}

std::optional<std::string> PinnedModelIndex(std::string_view text)
{
    std::optional<std::int32_t> value = ParseModelIndex(text);
    if (!value || Pinned(*value) == *value)
        return std::nullopt;
    return std::to_string(Pinned(*value));
}

std::string StepModelIndex(std::string_view text, int delta)
{
    return std::to_string(Pinned(std::int64_t{ReadModelIndex(text)} + delta));
}

KeyDecision DecideModelIndexKey(char key, char decimalSeparator)
{
    if (key == '\r')
        return KeyDecision::Swallow;
    unsigned char byte = static_cast<unsigned char>(key);
    bool accepted = (key >= '0' && key <= '9') || key == '+' || key == '-' || key == decimalSeparator || byte < 32;
    return accepted ? KeyDecision::Accept : KeyDecision::SwallowWithBeep;
}
