#pragma once

// The lines of a file, read in blocks, whatever form its text is stored in.

#include "velquor/files/Utf8.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velquor {

// The bytes of a file, block by block: each call puts up to `size` of the next bytes into
// `buffer` and says how many it put there, 0 at the end of the file, or nullopt when the
// file cannot be read.
using ByteSource = std::function<std::optional<std::size_t>(char* buffer, std::size_t size)>;

// A source that gives `text` in blocks of `block` bytes; `text` must outlive it.
ByteSource TextSource(std::string_view text, std::size_t block);

// How much of a file is read at a time.
inline constexpr std::size_t ReadBlock = std::size_t{1} << 20;

// How a file's text is stored, as its first bytes tell: bytes (UTF-8 or the ANSI code page),
// UTF-8 after a byte order mark, UTF-16 after one, or UTF-16 without one, which is refused.
enum class TextForm { Bytes, Utf8Bom, Utf16Le, Utf16Be, Utf16WithoutBom };

// The form of a file that begins with `start`; its first 64 bytes are enough.
TextForm FormOf(std::string_view start);

inline bool IsUtf16(TextForm form)
{
    return form == TextForm::Utf16Le || form == TextForm::Utf16Be;
}

// The problem of a file whose form is Utf16WithoutBom, reported at line 1.
inline constexpr const char* Utf16WithoutBom = "the file is UTF-16 without a byte order mark";

// The lines of a file, read from its source in large blocks, without their line endings
// ("\n" or "\r\n"); a UTF-8 byte order mark at the start is dropped, and a final line needs
// no line ending. A line may be longer than a block: the buffer grows to hold it. The lines
// of a UTF-16 file with a byte order mark are given in UTF-8; one without gives no line.
class LineReader {
public:
    explicit LineReader(ByteSource source, std::size_t block = ReadBlock);

    // The next line, valid until the next call; nullopt at the end of the file or when the
    // source fails, which Unreadable then says.
    std::optional<std::string_view> Next();
    bool Unreadable() const { return unreadable_; }
    // Line numbers count from 1: the number of the line Next gave last.
    int Number() const { return number_; }
    // The bytes of the lines given so far, with their line endings.
    std::uint64_t Consumed() const { return consumed_; }
    // Known once Next was called.
    TextForm Form() const { return form_.value_or(TextForm::Bytes); }

    // The whole lines after the last one Next gave, with their line endings, into `block`:
    // about `size` bytes of them, more when one line is longer; the final line of the file
    // needs no line ending. false when there is none, at the end of the file or when the
    // source fails (Unreadable); the whole lines read before a failure come first. Only for a
    // file of bytes, once Next gave a line; Number then stays the number of that line, and
    // Consumed counts the blocks' bytes too.
    bool NextBlock(std::string& block, std::size_t size);

    // Whether the file's bytes are valid UTF-8 throughout, as they were checked while read:
    // what the lines did not reach of the file is read for it, and no line is given after.
    // false when the source fails.
    bool ReadsAsUtf8();

private:
    // The source's next bytes, checked as UTF-8 on their way.
    std::optional<std::size_t> Pull(char* buffer, std::size_t size);
    bool Fill();
    bool Read(std::string& block, std::size_t from);
    // Out of line, so that the frame of Next, which every line of a file of bytes takes,
    // holds none of their locals and needs no stack guard.
    [[gnu::noinline]] bool FindForm();
    [[gnu::noinline]] bool NextUtf16();

    ByteSource source_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;  // the unread bytes are [begin_, end_)
    std::size_t end_ = 0;
    bool atEnd_ = false;
    bool unreadable_ = false;
    int number_ = 0;
    std::uint64_t consumed_ = 0;
    std::optional<TextForm> form_;
    bool bytes_ = false;  // the form is known, and its lines are bytes
    std::string line_;    // a UTF-16 line in UTF-8
    Utf8Check utf8_;      // of every byte read from the source
};

// The lines of a block that LineReader::NextBlock gave, as Next gives them: without their
// line endings.
class BlockLines {
public:
    explicit BlockLines(std::string_view block) : rest_(block) {}
    std::optional<std::string_view> Next();

private:
    std::string_view rest_;
};

}  // namespace velquor
