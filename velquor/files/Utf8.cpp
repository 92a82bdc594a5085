/*
 * Decodes and checks UTF-8, and converts UTF-16 to UTF-8 and UTF-8 to wide strings. DecodeUtf8
 * alone judges a sequence; the block-wise check and the widening both go through it and take
 * length 0 as a refusal. Between blocks the check keeps a verdict, which stays false once it is
 * false, and the bytes of a character that a block's end cut. The conversions report no failure:
 * what they cannot decode becomes U+FFFD.
 */
#include "velquor/files/Utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace velquor {

// `at` must be below s.size(), as the lead byte is read untested. E2 82 AC starts as 0x2, grows to
// 0x82 and ends as 0x20AC, length 3.
Decoded DecodeUtf8(std::string_view s, std::size_t at)
{
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char lead = byte(at);
    if (lead < 0x80)
        return {lead, 1};
    std::size_t length = 0;
    char32_t code = 0;
    char32_t least = 0;  // below it the sequence is overlong
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
        least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
        least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07;
        least = 0x10000;
    } else {
        return {0, 0};
    }
    // Must come before the loop, which reads the following bytes with no bounds test.
    if (s.size() - at < length)
        return {0, 0};
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return {0, 0};
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    // C0 AF would give 0x2F, below 0x80, and F4 90 80 80 would give 0x110000; both are refused, as
    // are surrogates.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return {0, 0};
    return {code, length};
}

namespace {

// The length of the sequence that `lead` starts; 1 for ASCII and for bytes that start none.
std::size_t SequenceLength(char lead)
{
    auto c = static_cast<unsigned char>(lead);
    return c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
}

// The first byte at or after `at` and before `end` that is not ASCII, or `end`: eight bytes
// at a time, since the input files are read through this check and are mostly ASCII.
std::size_t SkipAscii(std::string_view s, std::size_t at, std::size_t end)
{
    constexpr std::uint64_t highs = 0x8080808080808080;
    for (; end - at >= 8; at += 8) {
        std::uint64_t word;
        std::memcpy(&word, s.data() + at, sizeof word);
        // Any high bit will do, so byte order does not matter; the loop below finds the exact
        // byte.
        if (word & highs)
            break;
    }
    while (at < end && static_cast<unsigned char>(s[at]) < 0x80)
        ++at;
    return at;
}

}  // namespace

void Utf8Check::Add(std::string_view block)
{
    if (!valid_)
        return;
    if (!pending_.empty()) {
        const std::size_t need = SequenceLength(pending_[0]);
        // pending_ is always shorter than `need`, so this cannot wrap. A tiny block may still
        // leave the character unfinished.
        const std::size_t take = std::min(need - pending_.size(), block.size());
        pending_ += block.substr(0, take);
        block.remove_prefix(take);
        if (pending_.size() < need)
            return;
        valid_ = DecodeUtf8(pending_, 0).length == need;
        pending_.clear();
        if (!valid_)
            return;
    }
    // A character that the block's end cuts short waits for the next block.
    std::size_t cut = block.size();
    // A cut character has at most three of its four bytes here. For a block ending in E2 82, back
    // reaches 2 at E2, whose length 3 exceeds it, so both bytes wait.
    for (std::size_t back = 1; back <= 3 && back <= block.size(); ++back) {
        const char c = block[block.size() - back];
        if ((static_cast<unsigned char>(c) & 0xC0) == 0x80)
            continue;
        if (SequenceLength(c) > back)
            cut = block.size() - back;
        break;
    }
    for (std::size_t at = SkipAscii(block, 0, cut); at < cut; at = SkipAscii(block, at, cut)) {
        const std::size_t length = DecodeUtf8(block.substr(0, cut), at).length;
        if (length == 0) {
            valid_ = false;
            return;
        }
        at += length;
    }
    pending_ = block.substr(cut);
}

bool IsUtf8(std::string_view text)
{
    Utf8Check check;
    check.Add(text);
    return check.Valid();
}

namespace {

// Takes only codes up to 0x10FFFF that are no surrogates, and does not test this; the caller
// replaces lone surrogates first.
void AppendUtf8(std::string& out, char32_t code)
{
    auto put = [&](char32_t bits) { out += static_cast<char>(bits); };
    if (code < 0x80) {
        put(code);
    } else if (code < 0x800) {
        put(0xC0 | (code >> 6));
        put(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        put(0xE0 | (code >> 12));
        put(0x80 | ((code >> 6) & 0x3F));
        put(0x80 | (code & 0x3F));
    } else {
        put(0xF0 | (code >> 18));
        put(0x80 | ((code >> 12) & 0x3F));
        put(0x80 | ((code >> 6) & 0x3F));
        put(0x80 | (code & 0x3F));
    }
}

}  // namespace

void AppendUtf16AsUtf8(std::string& out, std::string_view bytes, bool littleEndian)
{
    auto unit = [&](std::size_t at) -> char32_t {
        const auto first = static_cast<unsigned char>(bytes[at]);
        const auto second = static_cast<unsigned char>(bytes[at + 1]);
        return littleEndian ? first | second << 8 : second | first << 8;
    };
    const std::size_t units = bytes.size() / 2;
    for (std::size_t i = 0; i < units; ++i) {
        char32_t code = unit(2 * i);
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. A high surrogate without its low one
        // falls to the next branch, and the unit after it is read on its own.
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < units && unit(2 * i + 2) >= 0xDC00 &&
            unit(2 * i + 2) <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (unit(2 * i + 2) - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = 0xFFFD;
        }
        AppendUtf8(out, code);
    }
    if (bytes.size() % 2 != 0)
        AppendUtf8(out, 0xFFFD);
}

std::wstring WidenUtf8(std::string_view text)
{
    std::wstring wide;
    for (std::size_t at = 0; at < text.size();) {
        Decoded d = DecodeUtf8(text, at);
        char32_t code = d.length == 0 ? U'\xFFFD' : d.code;
        // A refused byte advances by one, so the loop always ends; a final E2 82 gives two U+FFFD.
        at += d.length == 0 ? 1 : d.length;
        if (sizeof(wchar_t) == 2 && code > 0xFFFF) {
            code -= 0x10000;
            wide += static_cast<wchar_t>(0xD800 + (code >> 10));
            wide += static_cast<wchar_t>(0xDC00 + (code & 0x3FF));
        } else {
            wide += static_cast<wchar_t>(code);
        }
    }
    return wide;
}

}  // namespace velquor
