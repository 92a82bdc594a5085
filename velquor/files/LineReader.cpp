#include "velquor/files/LineReader.h"

#include "velquor/files/Utf8.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace velquor {

namespace {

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
        // A byte of word is zero, there is a "\n", when this sets its high bit; the lowest
        // bit set is that of the first such byte (a borrow only sets bits above it).
        if (const std::uint64_t zeros = (word - ones) & ~word & highs) {
            if constexpr (std::endian::native == std::endian::little)
                return p + std::countr_zero(zeros) / 8;
            break;
        }
    }
    for (; p < end; ++p)
        if (*p == '\n')
            return p;
    return nullptr;
}

// The last "\n" in [first, limit), or else the first in [limit, end), or nullptr.
const char* LineEndNear(const char* first, const char* limit, const char* end)
{
    for (const char* at = limit; at > first; --at)
        if (at[-1] == '\n')
            return at - 1;
    return FindNewline(limit, static_cast<std::size_t>(end - limit));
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

std::optional<std::size_t> LineReader::Pull(char* buffer, std::size_t size)
{
    std::optional<std::size_t> read = source_(buffer, size);
    if (read)
        utf8_.Add(std::string_view(buffer, *read));
    return read;
}

bool LineReader::ReadsAsUtf8()
{
    begin_ = end_ = 0;
    while (!atEnd_ && !unreadable_) {
        std::optional<std::size_t> read = Pull(buffer_.data(), buffer_.size());
        unreadable_ = !read;
        atEnd_ = read == std::size_t{0};
    }
    return !unreadable_ && utf8_.Valid();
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
    std::optional<std::size_t> read = Pull(buffer_.data() + end_, buffer_.size() - end_);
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

// Reads from the source into `block` after its first `from` bytes, up to its size; at the end
// of the file or when the source fails (false), the block keeps what was read.
bool LineReader::Read(std::string& block, std::size_t from)
{
    while (from < block.size()) {
        std::optional<std::size_t> read = Pull(block.data() + from, block.size() - from);
        if (!read || *read == 0) {
            block.resize(from);
            unreadable_ = !read;
            atEnd_ = read.has_value();
            return read.has_value();
        }
        from += *read;
    }
    return true;
}

// A block is cut after the last line ending before `size` (or the first after it, for a
// longer line). While the buffer holds that much, the block is taken from it; else the
// buffered bytes come first, then the source's straight into the block, and what follows
// the cut goes back into the buffer.
bool LineReader::NextBlock(std::string& block, std::size_t size)
{
    block.clear();
    if (unreadable_)
        return false;
    size = std::max(size, std::size_t{1});
    if (end_ - begin_ >= size) {
        const char* const first = buffer_.data() + begin_;
        if (const char* cut = LineEndNear(first, first + size, buffer_.data() + end_)) {
            const auto taken = static_cast<std::size_t>(cut - first) + 1;
            block.assign(first, taken);
            begin_ += taken;
            consumed_ += taken;
            return true;
        }
    }
    block.append(buffer_.data() + begin_, end_ - begin_);
    begin_ = end_ = 0;
    std::size_t searched = 0;  // [0, searched) holds no line ending
    const char* cut = nullptr;
    for (;;) {
        if (block.size() >= size || atEnd_) {
            const char* const first = block.data() + searched;
            cut = LineEndNear(first, block.data() + std::max(searched, std::min(block.size(), size)),
                              block.data() + block.size());
            if (cut || atEnd_)
                break;
            searched = block.size();
        }
        const std::size_t old = block.size();
        block.resize(old < size ? size : old + size);
        if (!Read(block, old)) {
            // The whole lines before the failure are given still, as Next gives them.
            const std::size_t last = block.rfind('\n');
            block.resize(last == std::string::npos ? 0 : last + 1);
            consumed_ += block.size();
            return !block.empty();
        }
    }
    if (cut) {
        const auto taken = static_cast<std::size_t>(cut - block.data()) + 1;
        const std::size_t rest = block.size() - taken;
        if (rest > buffer_.size())
            buffer_.resize(rest);
        std::copy_n(block.data() + taken, rest, buffer_.data());
        end_ = rest;
        block.resize(taken);
    }
    consumed_ += block.size();
    return !block.empty();
}

std::optional<std::string_view> BlockLines::Next()
{
    if (rest_.empty())
        return std::nullopt;
    const char* newline = FindNewline(rest_.data(), rest_.size());
    const std::size_t length = newline ? static_cast<std::size_t>(newline - rest_.data()) : rest_.size();
    std::string_view line = rest_.substr(0, length);
    rest_.remove_prefix(newline ? length + 1 : length);
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    return line;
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

}  // namespace velquor
