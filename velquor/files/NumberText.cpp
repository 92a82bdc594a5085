#include "velquor/files/NumberText.h"

#include "velquor/files/ShownText.h"
#include "velquor/files/TextBytes.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace velquor {

namespace {

// [+-] (digits [. digits] | . digits) [(e|E) [+-] digits], and nothing else: no "inf",
// "nan", hexadecimal or "," as decimal point, all of which std::from_chars would take
// or stop at.
bool IsPlainNumber(std::string_view s)
{
    std::size_t at = 0;
    if (at < s.size() && (s[at] == '+' || s[at] == '-'))
        ++at;
    bool whole = SkipDigits(s, at);
    bool fraction = false;
    if (at < s.size() && s[at] == '.') {
        ++at;
        fraction = SkipDigits(s, at);
    }
    if (!whole && !fraction)
        return false;
    if (at < s.size() && (s[at] == 'e' || s[at] == 'E')) {
        ++at;
        if (at < s.size() && (s[at] == '+' || s[at] == '-'))
            ++at;
        if (!SkipDigits(s, at))
            return false;
    }
    return at == s.size();
}

constexpr int MostDecimals = 17;

constexpr std::array<double, MostDecimals + 1> PowersOfTen = [] {
    std::array<double, MostDecimals + 1> powers{};
    double p = 1;
    for (double& power : powers) {
        power = p;
        p *= 10;
    }
    return powers;
}();

// "00", "01", ... "99": the digits of a number are written two at a time.
constexpr std::array<char, 200> DigitPairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
        pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// Writes the digits of `n`, at least `least` of them with zeros in front, so that they end
// just before `end`; returns where they begin.
char* PutDigits(char* end, std::uint64_t n, int least)
{
    while (n >= 10 || least >= 2) {
        end -= 2;
        std::memcpy(end, &DigitPairs[static_cast<std::size_t>(2 * (n % 100))], 2);
        n /= 100;
        least -= 2;
    }
    if (n > 0 || least > 0)
        *--end = static_cast<char>('0' + n);
    return end;
}

// The exact decimal rounding of std::to_chars, which is slow; used where the fast way
// below cannot be sure of its last digit.
void AppendExact(std::string& out, double value, int decimals, char point)
{
    // The largest double has 309 digits before the point.
    std::string text(320 + static_cast<std::size_t>(decimals), '\0');
    auto [last, error] =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, decimals);
    if (error != std::errc())
        throw std::length_error("number too long for its buffer");
    std::string_view digits(text.data(), static_cast<std::size_t>(last - text.data()));
    // A tiny negative value rounds to "-0.000", which reads as a fault in a table.
    if (digits.starts_with('-') && digits.find_first_not_of("0.", 1) == std::string_view::npos)
        digits.remove_prefix(1);
    out += digits;
    if (decimals > 0)
        out[out.size() - static_cast<std::size_t>(decimals) - 1] = point;
}

// The usual number of a coordinate file, [-]digits[(.|,)digits] with at most 15 digits in all
// and `decimalSign` between them: its digits as a whole number are exact in a double and so
// is 10^decimals, so one division rounds it as std::from_chars does. false for any other
// field, which that reads, and always where doubles are worked out in wider registers (x87,
// as in the 32-bit build), whose division rounds twice.
bool ReadShortDecimal(std::string_view s, double& value, char decimalSign)
{
    if (FLT_EVAL_METHOD != 0)
        return false;
    const char* at = s.data();
    const char* const end = at + s.size();
    const bool negative = at != end && *at == '-';
    if (negative)
        ++at;
    // One subtraction and one comparison a digit, the running number in a register.
    std::uint64_t digits = 0;
    auto readDigits = [&digits, end](const char* from) {
        for (; from != end; ++from) {
            const unsigned digit = static_cast<unsigned char>(*from) - unsigned{'0'};
            if (digit > 9)
                break;
            digits = digits * 10 + digit;
        }
        return from;
    };
    const char* const first = at;
    at = readDigits(at);
    const std::ptrdiff_t whole = at - first;
    std::ptrdiff_t decimals = 0;
    if (at != end && *at == decimalSign) {
        const char* const point = ++at;
        at = readDigits(at);
        decimals = at - point;
        if (decimals == 0)
            return false;
    }
    const std::ptrdiff_t count = whole + decimals;
    if (at != end || count == 0 || count > 15)
        return false;
    value = static_cast<double>(digits);
    if (decimals > 0)
        value /= PowersOfTen[static_cast<std::size_t>(decimals)];
    if (negative)
        value = -value;
    return true;
}
// `field` read as a number, other than by the fast way; `shown` is how a problem quotes it.
std::optional<std::string> ReadOtherNumber(std::string_view field, std::string_view shown, double& value)
{
    if (!IsPlainNumber(field))
        return Quoted(shown) + " is not a number";
    // std::from_chars takes no "+".
    if (field.front() == '+')
        field.remove_prefix(1);
    auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error == std::errc::result_out_of_range)
        return Quoted(shown) + " is out of range";
    if (error != std::errc() || end != field.data() + field.size()) {
        return Quoted(shown) + " is not a number";
    }
    return std::nullopt;
}

}  // namespace

// A field with a "." is no short number in a line of decimal commas: "," is its decimal sign.
bool ReadShortNumber(std::string_view field, double& value, bool decimalComma)
{
    return ReadShortDecimal(field, value, decimalComma ? ',' : '.');
}

std::optional<std::string> ReadNumber(std::string_view field, double& value, bool decimalComma)
{
    if (!decimalComma) {
        if (ReadShortDecimal(field, value, '.'))
            return std::nullopt;
        return ReadOtherNumber(field, field, value);
    }
    if (field.find('.') != std::string_view::npos)
        return Quoted(field) + " has a decimal point in a line of decimal commas";
    if (ReadShortDecimal(field, value, ','))
        return std::nullopt;
    std::string dotted(field);
    std::replace(dotted.begin(), dotted.end(), ',', '.');
    return ReadOtherNumber(dotted, field, value);
}

void AppendFixed(std::string& out, double value, int decimals, char point)
{
    decimals = std::max(decimals, 0);
    if (decimals > MostDecimals) {
        AppendExact(out, value, decimals, point);
        return;
    }
    // value * 10^decimals is off its exact product by at most half a unit in its last
    // place; unless that product lies so near a half that the error could cross it, or is
    // too large for its units to be exact, rounding it gives the digits std::to_chars would.
    const double scaled = std::abs(value) * PowersOfTen[static_cast<std::size_t>(decimals)];
    if (!(scaled < 0x1p52)) {
        AppendExact(out, value, decimals, point);
        return;
    }
    // The nearest whole number; near a half, where the sum may round, the exact way goes.
    auto whole = static_cast<std::uint64_t>(scaled + 0.5);
    if (std::abs(std::abs(scaled - static_cast<double>(whole)) - 0.5) <= scaled * 0x1p-50 + 0x1p-60) {
        AppendExact(out, value, decimals, point);
        return;
    }
    const bool negative = value < 0 && whole != 0;
    // The decimals two at a time, then the point and the whole part: dividing by 100 and 10
    // costs less than by 10^decimals.
    std::array<char, 48> text;
    char* const end = text.data() + text.size();
    char* at = end;
    int left = decimals;
    for (; left >= 2; left -= 2) {
        at -= 2;
        std::memcpy(at, &DigitPairs[static_cast<std::size_t>(2 * (whole % 100))], 2);
        whole /= 100;
    }
    if (left == 1) {
        *--at = static_cast<char>('0' + whole % 10);
        whole /= 10;
    }
    if (decimals > 0)
        *--at = point;
    at = PutDigits(at, whole, 1);
    if (negative)
        *--at = '-';
    out.append(at, end);
}

}  // namespace velquor
