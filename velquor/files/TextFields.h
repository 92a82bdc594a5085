#pragma once

// The line and field rules that the coordinate and entities files share.

#include <array>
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

// The lines of a file, read from its source in large blocks, without their line endings
// ("\n" or "\r\n"); a UTF-8 byte order mark at the start is dropped, and a final line needs
// no line ending. A line may be longer than a block: the buffer grows to hold it.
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

private:
    bool Fill();

    ByteSource source_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;  // the unread bytes are [begin_, end_)
    std::size_t end_ = 0;
    bool atEnd_ = false;
    bool unreadable_ = false;
    int number_ = 0;
    std::uint64_t consumed_ = 0;
};

// A line that holds only blanks, or whose first non-blank byte is "#".
bool IsSkipped(std::string_view line);

// `s` without the blanks (space, tab) at either end.
std::string_view TrimBlanks(std::string_view s);

// The fields of a line. Blanks (space, tab) around the line are ignored; two fields are
// separated either by a run of blanks or by one "," or ";" with any blanks around it. So a
// "," or ";" next to another, or at either end of the line, leaves an empty field.
// The first few fields are kept; the others are only counted.
struct Fields {
    static constexpr std::size_t Kept = 4;
    std::array<std::string_view, Kept> first;
    std::size_t count = 0;
    std::optional<std::size_t> firstEmpty;  // counted from 0
};
Fields SplitFields(std::string_view line);

// The problem with the first empty field, if there is one.
std::optional<std::string> EmptyField(const Fields& fields);

// Reads `field` as a plain decimal number ("-12.5", "+3", ".5", "1e-3") into `value`,
// whatever the locale. When it is not one, returns the problem to report.
std::optional<std::string> ReadNumber(std::string_view field, double& value);

// `value` with `decimals` digits after the point (none below 0), rounded as std::to_chars
// rounds it, without a minus sign when it rounds to zero.
void AppendFixed(std::string& out, double value, int decimals);

// `field` as a message shows it: cut after 40 bytes, with "...", and each control character
// written as an escape ("\0", "\x1B"), so that no text outgrows its notice and none ends early.
std::string Shown(std::string_view field);

// The same in single quotes.
std::string Quoted(std::string_view field);

// The problem with a name that holds a control character (below 0x20, or 0x7F) other than a
// tab, if it does.
std::optional<std::string> ControlInName(std::string_view name);

}  // namespace velquor
