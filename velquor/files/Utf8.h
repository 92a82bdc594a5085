#pragma once

// UTF-8, as the converter's input files may hold it.

#include <cstddef>
#include <string>
#include <string_view>

namespace velquor {

// The code point of the UTF-8 sequence at `at` and its length, or length 0 when the bytes
// there are no valid sequence (overlong, a surrogate, beyond U+10FFFF or cut short).
struct Decoded {
    char32_t code;
    std::size_t length;
};
Decoded DecodeUtf8(std::string_view s, std::size_t at);

// Whether a text given in blocks is valid UTF-8 throughout: a character may be split
// between two blocks.
class Utf8Check {
public:
    void Add(std::string_view block);
    // After the last block: whether every byte so far belongs to a valid sequence.
    bool Valid() const { return valid_ && pending_.empty(); }

private:
    bool valid_ = true;
    std::string pending_;  // the start of a character cut by the end of a block
};

bool IsUtf8(std::string_view text);

// UTF-16 text, given as its bytes in either order, appended in UTF-8. A surrogate without its
// pair, and a last byte without its partner, become U+FFFD.
void AppendUtf16AsUtf8(std::string& out, std::string_view bytes, bool littleEndian);

// Valid UTF-8 as wide text: UTF-16 where wchar_t has 16 bits, as on Windows, else UTF-32.
// An invalid sequence becomes U+FFFD.
std::wstring WidenUtf8(std::string_view text);

}  // namespace velquor
