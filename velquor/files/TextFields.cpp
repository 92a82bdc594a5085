#include "velquor/files/TextFields.h"

#include "velquor/files/Utf8.h"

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

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool IsControl(char c)
{
    return static_cast<unsigned char>(c) < 0x20 || c == '\x7F';
}

// The bytes that end a field, blanks, "," and ";", looked up rather than compared in turn;
// in a line of decimal commas, "," is none.
template <bool Comma>
constexpr std::array<bool, 256> FieldEnds = [] {
    std::array<bool, 256> ends{};
    for (char c : {' ', '\t', ';'})
        ends[static_cast<unsigned char>(c)] = true;
    ends[static_cast<unsigned char>(',')] = Comma;
    return ends;
}();

template <bool Comma>
bool EndsField(char c)
{
    return FieldEnds<Comma>[static_cast<unsigned char>(c)];
}

// Skips the digits at `at` and tells whether there was at least one.
bool SkipDigits(std::string_view s, std::size_t& at)
{
    std::size_t start = at;
    while (at < s.size() && IsDigit(s[at]))
        ++at;
    return at > start;
}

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
void AppendExact(std::string& out, double value, int decimals)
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
}

// The usual number of a coordinate file, [-]digits[.digits] with at most 15 digits in all:
// its digits as a whole number are exact in a double and so is 10^decimals, so one division
// rounds it as std::from_chars does. false for any other field, which that reads, and
// always where doubles are worked out in wider registers (x87, as in the 32-bit build),
// whose division rounds twice.
bool ReadShortDecimal(std::string_view s, double& value)
{
    if (FLT_EVAL_METHOD != 0)
        return false;
    const char* at = s.data();
    const char* const end = at + s.size();
    const bool negative = at != end && *at == '-';
    if (negative)
        ++at;
    std::uint64_t digits = 0;
    auto readDigits = [&] {
        const char* const first = at;
        for (; at != end && IsDigit(*at); ++at)
            digits = digits * 10 + static_cast<std::uint64_t>(*at - '0');
        return at - first;
    };
    const std::ptrdiff_t whole = readDigits();
    std::ptrdiff_t decimals = 0;
    if (at != end && *at == '.') {
        ++at;
        decimals = readDigits();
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

// The first "\n" in [p, p + n), or nullptr: eight bytes at a time, where the C runtime
// DLL's memchr, under Wine, looks at one at a time.
const char* FindNewline(const char* p, std::size_t n)
{
    constexpr std::uint64_t ones = 0x0101010101010101;
    constexpr std::uint64_t highs = 0x8080808080808080;
    const char* const end = p + n;
    for (; end - p >= 8; p += 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        word ^= ones * '\n';
        // A byte of word is zero, there is a "\n", when this sets its high bit.
        if ((word - ones) & ~word & highs)
            break;
    }
    for (; p < end; ++p)
        if (*p == '\n')
            return p;
    return nullptr;
}

}  // namespace

ByteSource TextSource(std::string_view text, std::size_t block)
{
    return [text, block](char* buffer, std::size_t size) mutable -> std::optional<std::size_t> {
        std::size_t n = std::min({size, block, text.size()});
        std::copy_n(text.data(), n, buffer);
        text.remove_prefix(n);
        return n;
    };
}

LineReader::LineReader(ByteSource source, std::size_t block)
    : source_(std::move(source)), buffer_(std::max(block, std::size_t{1}))
{
}

// Moves the unread bytes to the front and reads more after them, growing the buffer when
// they fill it; false when the source fails.
bool LineReader::Fill()
{
    std::size_t unread = end_ - begin_;
    if (begin_ > 0)
        std::copy(buffer_.begin() + static_cast<std::ptrdiff_t>(begin_),
                  buffer_.begin() + static_cast<std::ptrdiff_t>(end_), buffer_.begin());
    begin_ = 0;
    end_ = unread;
    if (end_ == buffer_.size())
        buffer_.resize(buffer_.size() * 2);
    std::optional<std::size_t> read = source_(buffer_.data() + end_, buffer_.size() - end_);
    if (!read) {
        unreadable_ = true;
        return false;
    }
    if (*read == 0)
        atEnd_ = true;
    end_ += *read;
    return true;
}

// Reads the first bytes of the file, enough to know its form, and drops a UTF-16 byte
// order mark; false when the source fails.
bool LineReader::FindForm()
{
    constexpr std::size_t enough = 64;
    while (end_ - begin_ < enough && !atEnd_)
        if (!Fill())
            return false;
    form_ = FormOf(std::string_view(buffer_.data() + begin_, end_ - begin_));
    if (IsUtf16(*form_)) {
        begin_ += 2;
        consumed_ += 2;
    }
    return true;
}

std::optional<std::string_view> LineReader::Next()
{
    if (!bytes_) {
        if (!form_ && !FindForm())
            return std::nullopt;
        if (*form_ == TextForm::Utf16WithoutBom)
            return std::nullopt;
        if (IsUtf16(*form_))
            return NextUtf16() ? std::optional<std::string_view>(line_) : std::nullopt;
        bytes_ = true;
    }
    for (;;) {
        const char* unread = buffer_.data() + begin_;
        const char* newline = FindNewline(unread, end_ - begin_);
        if (newline || (atEnd_ && begin_ < end_)) {
            std::size_t length = newline ? static_cast<std::size_t>(newline - unread) : end_ - begin_;
            std::size_t taken = newline ? length + 1 : length;
            std::string_view line(unread, length);
            begin_ += taken;
            consumed_ += taken;
            if (line.ends_with('\r'))
                line.remove_suffix(1);
            if (number_++ == 0 && line.starts_with("\xEF\xBB\xBF"))
                line.remove_prefix(3);
            return line;
        }
        if (atEnd_ || unreadable_ || !Fill())
            return std::nullopt;
    }
}

// The same for UTF-16: a line ends at the unit U+000A, and is given in UTF-8, in line_;
// false when there is none.
bool LineReader::NextUtf16()
{
    const bool little = *form_ == TextForm::Utf16Le;
    const char newlineAt = little ? 0 : 1;  // the byte of a unit that holds "\n"
    for (;;) {
        std::size_t at = begin_;
        while (at + 1 < end_ && (buffer_[at + newlineAt] != '\n' || buffer_[at + 1 - newlineAt] != '\0'))
            at += 2;
        const bool newline = at + 1 < end_;
        if (newline || (atEnd_ && begin_ < end_)) {
            const std::size_t length = (newline ? at : end_) - begin_;
            const std::size_t taken = newline ? length + 2 : length;
            line_.clear();
            AppendUtf16AsUtf8(line_, std::string_view(buffer_.data() + begin_, length), little);
            begin_ += taken;
            consumed_ += taken;
            ++number_;
            if (line_.ends_with('\r'))
                line_.pop_back();
            return true;
        }
        if (atEnd_ || unreadable_ || !Fill())
            return false;
    }
}

TextForm FormOf(std::string_view start)
{
    if (start.starts_with("\xFF\xFE"))
        return TextForm::Utf16Le;
    if (start.starts_with("\xFE\xFF"))
        return TextForm::Utf16Be;
    if (start.starts_with("\xEF\xBB\xBF"))
        return TextForm::Utf8Bom;
    // UTF-16 of Latin letters, digits and separators has a NUL in each pair of bytes, always
    // on the same side; text of bytes has none, or one by mistake.
    start = start.substr(0, 64);
    std::array<std::size_t, 2> nuls{};
    for (std::size_t i = 0; i + 1 < start.size(); ++i)
        nuls[i % 2] += start[i] == '\0';
    const std::size_t pairs = start.size() / 2;
    if (pairs > 0 && (nuls[0] == 0) != (nuls[1] == 0) && 2 * (nuls[0] + nuls[1]) >= pairs)
        return TextForm::Utf16WithoutBom;
    return TextForm::Bytes;
}

std::string_view TrimBlanks(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool IsSkipped(std::string_view line)
{
    line = TrimBlanks(line);
    return line.empty() || line.front() == '#';
}

namespace {

// [+-] digits, and nothing else.
bool IsWholeNumber(std::string_view s)
{
    if (!s.empty() && (s.front() == '+' || s.front() == '-'))
        s.remove_prefix(1);
    std::size_t at = 0;
    return SkipDigits(s, at) && at == s.size();
}

// Whether a blank run with a tab separates two fields of the line (whose blanks at either
// end are trimmed): a tab next to a "," is a blank around it, not the separator.
bool HasTabSeparator(std::string_view line)
{
    line = TrimBlanks(line);
    for (std::size_t at = line.find('\t'); at != std::string_view::npos; at = line.find('\t', at + 1)) {
        std::size_t first = at;
        while (first > 0 && IsBlank(line[first - 1]))
            --first;
        std::size_t last = at;
        while (last + 1 < line.size() && IsBlank(line[last + 1]))
            ++last;
        if (line[first - 1] != ',' && line[last + 1] != ',')
            return true;
    }
    return false;
}

// Splits as SplitFields says into the empty `fields`, with "," a separator or not, and tells
// whether the line is a spreadsheet's: ";" or a tab between fields, and a "," right after a
// field's digits and before another digit. Lines without such a "," take no more than
// splitting them.
template <bool Comma>
bool Split(std::string_view line, Fields& fields)
{
    auto add = [&](std::string_view field) {
        if (fields.count < Fields::Kept)
            fields.first[fields.count] = field;
        if (field.empty() && !fields.firstEmpty)
            fields.firstEmpty = fields.count;
        ++fields.count;
    };
    const std::size_t n = line.size();
    std::size_t at = 0;
    bool semicolon = false;
    bool commaInNumber = false;
    auto skipBlanks = [&] {
        while (at < n && IsBlank(line[at]))
            ++at;
    };
    skipBlanks();
    for (;;) {
        const std::size_t start = at;
        while (at < n && !EndsField<Comma>(line[at]))
            ++at;
        const std::size_t end = at;
        add(line.substr(start, end - start));
        skipBlanks();
        if (at == n)
            break;
        if ((Comma && line[at] == ',') || line[at] == ';') {
            if (line[at] == ';')
                semicolon = true;
            else if (at == end && at + 1 < n && IsDigit(line[at + 1]))
                commaInNumber |= IsWholeNumber(line.substr(start, end - start));
            ++at;
            skipBlanks();
            if (at == n) {
                add({});
                break;
            }
        }
    }
    return commaInNumber && (semicolon || HasTabSeparator(line));
}

}  // namespace

// One result, filled in place: a line costs no copy of its fields, and no local of them.
Fields SplitFields(std::string_view line)
{
    Fields fields;
    if (Split<true>(line, fields)) {
        fields = Fields{};
        Split<false>(line, fields);
        fields.decimalComma = true;
    }
    return fields;
}

std::optional<std::string> EmptyField(const Fields& fields)
{
    if (fields.firstEmpty)
        return "field " + std::to_string(*fields.firstEmpty + 1) + " is empty";
    return std::nullopt;
}

namespace {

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

std::optional<std::string> ReadNumber(std::string_view field, double& value, bool decimalComma)
{
    if (!decimalComma) {
        if (ReadShortDecimal(field, value))
            return std::nullopt;
        return ReadOtherNumber(field, field, value);
    }
    if (field.find('.') != std::string_view::npos)
        return Quoted(field) + " has a decimal point in a line of decimal commas";
    std::string dotted(field);
    std::replace(dotted.begin(), dotted.end(), ',', '.');
    return ReadOtherNumber(dotted, field, value);
}

void AppendFixed(std::string& out, double value, int decimals)
{
    decimals = std::max(decimals, 0);
    if (decimals > MostDecimals) {
        AppendExact(out, value, decimals);
        return;
    }
    // value * 10^decimals is off its exact product by at most half a unit in its last
    // place; unless that product lies so near a half that the error could cross it, or is
    // too large for its units to be exact, rounding it gives the digits std::to_chars would.
    const double scaled = std::abs(value) * PowersOfTen[static_cast<std::size_t>(decimals)];
    if (!(scaled < 0x1p52)) {
        AppendExact(out, value, decimals);
        return;
    }
    // The nearest whole number; near a half, where the sum may round, the exact way goes.
    auto whole = static_cast<std::uint64_t>(scaled + 0.5);
    if (std::abs(std::abs(scaled - static_cast<double>(whole)) - 0.5) <= scaled * 0x1p-50 + 0x1p-60) {
        AppendExact(out, value, decimals);
        return;
    }
    const bool negative = value < 0 && whole != 0;
    std::array<char, 48> text;
    char* end = text.data() + text.size();
    char* at = end;
    if (decimals > 0) {
        const auto unit = static_cast<std::uint64_t>(PowersOfTen[static_cast<std::size_t>(decimals)]);
        at = PutDigits(at, whole % unit, decimals);
        *--at = '.';
        whole /= unit;
    }
    at = PutDigits(at, whole, 1);
    if (negative)
        *--at = '-';
    out.append(at, end);
}

std::string Shown(std::string_view field)
{
    constexpr std::size_t longest = 40;
    std::size_t cut = field.size();
    if (field.size() > longest) {
        // Cut before a UTF-8 continuation byte would split a character.
        cut = longest;
        while (cut > 0 && (static_cast<unsigned char>(field[cut]) & 0xC0) == 0x80)
            --cut;
    }
    std::string shown;
    for (char c : field.substr(0, cut)) {
        if (c == '\0') {
            shown += "\\0";
        } else if (IsControl(c)) {
            constexpr const char* hex = "0123456789ABCDEF";
            const auto byte = static_cast<unsigned char>(c);
            shown += {'\\', 'x', hex[byte >> 4], hex[byte & 0xF]};
        } else {
            shown += c;
        }
    }
    if (cut < field.size())
        shown += "...";
    return shown;
}

std::string Quoted(std::string_view field)
{
    std::string quoted = "'";
    quoted += Shown(field);
    quoted += '\'';
    return quoted;
}

std::optional<std::string> ControlInName(std::string_view name)
{
    // A tab, which only an entity's name can hold, is kept: the KML writes it as a reference.
    if (std::none_of(name.begin(), name.end(), [](char c) { return IsControl(c) && c != '\t'; }))
        return std::nullopt;
    return "the name " + Quoted(name) + " holds a control character";
}

}  // namespace velquor
