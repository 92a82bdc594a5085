#include "velquor/files/LineReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace velquor;

namespace {

struct Read {
    std::vector<std::string> lines;   // what Next gave
    std::vector<std::string> blocks;  // then what NextBlock gave
    std::uint64_t consumed = 0;
    bool unreadable = false;
};

// The first `lines` lines by Next, then the rest in blocks of about `size`; the source
// gives `piece` bytes a read and fails after `failAfter` bytes.
Read ReadInBlocks(std::string_view text, int lines, std::size_t size, std::size_t piece,
                  std::size_t failAfter = std::string::npos)
{
    ByteSource source = [text, piece, failAfter,
                         given = std::size_t{0}](char* buffer, std::size_t room) mutable -> std::optional<std::size_t> {
        if (given >= failAfter)
            return std::nullopt;
        const std::size_t n = std::min({room, piece, text.size() - given, failAfter - given});
        std::copy_n(text.data() + given, n, buffer);
        given += n;
        return n;
    };
    LineReader reader(source, piece);
    Read read;
    for (int i = 0; i < lines; ++i)
        if (std::optional<std::string_view> line = reader.Next())
            read.lines.emplace_back(*line);
    std::string block;
    while (reader.NextBlock(block, size))
        read.blocks.push_back(block);
    read.consumed = reader.Consumed();
    read.unreadable = reader.Unreadable();
    return read;
}

std::vector<std::string> LinesOf(const std::vector<std::string>& blocks)
{
    std::vector<std::string> lines;
    for (const std::string& block : blocks) {
        BlockLines each(block);
        while (std::optional<std::string_view> line = each.Next())
            lines.emplace_back(*line);
    }
    return lines;
}

// Whatever the block size and however the source gives its bytes, the blocks hold the lines
// after those Next gave, whole and in order: each block ends at a line ending (the file's
// last line may have none), holds no more than the size asked unless its one line is longer,
// and they add up to the rest of the file.
TEST(LineReader, BlocksHoldTheRestOfTheFileInWholeLines)
{
    const std::string lines = "P1 1 2 3\nPoint2 10 20 30\r\n\n# comment\nA 1 2\nBB 3 4 5\r\nC 6 7 8\n";
    const std::string longLine = "L" + std::string(300, 'x') + " 1 2 3\n";
    struct Case {
        const char* what;
        std::string text;
        int first;  // lines read by Next first
    } cases[] = {
        {"lines", lines, 1},
        {"lines after a byte order mark", "\xEF\xBB\xBF" + lines, 2},
        {"a last line without a line ending", lines + "D 9 9 9", 1},
        {"a line longer than the blocks", lines + longLine + lines, 3},
        {"one line", "P1 1 2 3\n", 1},
        {"one line and another without its ending", "P1 1 2 3\nP2 4 5 6", 1},
        {"nothing before the blocks", lines, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> expected;
        {
            LineReader whole(TextSource(c.text, c.text.size()));
            for (int i = 0; i < c.first; ++i)
                whole.Next();
            while (std::optional<std::string_view> line = whole.Next())
                expected.emplace_back(*line);
        }
        for (std::size_t size :
             {std::size_t{1}, std::size_t{9}, std::size_t{17}, std::size_t{64}, c.text.size(), std::size_t{1} << 20}) {
            for (std::size_t piece : {std::size_t{1}, std::size_t{5}, std::size_t{4096}}) {
                SCOPED_TRACE(testing::Message() << c.what << ", blocks of " << size << ", reads of " << piece);
                Read read = ReadInBlocks(c.text, c.first, size, piece);
                EXPECT_FALSE(read.unreadable);
                EXPECT_EQ(read.lines.size(), static_cast<std::size_t>(c.first));
                EXPECT_EQ(LinesOf(read.blocks), expected);
                EXPECT_EQ(read.consumed, c.text.size());
                for (std::size_t b = 0; b < read.blocks.size(); ++b) {
                    const std::string& block = read.blocks[b];
                    ASSERT_FALSE(block.empty());
                    if (b + 1 < read.blocks.size()) {
                        EXPECT_EQ(block.back(), '\n') << "block " << b;
                    }
                    if (block.size() > size) {
                        EXPECT_EQ(LinesOf({block}).size(), 1u) << "block " << b << " holds one line";
                    }
                }
            }
        }
    }
}

// A file that is one block long gives that one block; a source that fails gives no further
// block and says so.
TEST(LineReader, AWholeBlockOrAFailingSource)
{
    const std::string text = "P1 1 2 3\nP2 4 5 6\nP3 7 8 9\n";
    Read exact = ReadInBlocks(text, 1, text.size() - 9, 4096);
    EXPECT_EQ(exact.blocks, std::vector<std::string>{"P2 4 5 6\nP3 7 8 9\n"});

    for (std::size_t failAfter : {std::size_t{12}, std::size_t{20}, text.size() - 1}) {
        SCOPED_TRACE(testing::Message() << "failing after " << failAfter << " bytes");
        Read failed = ReadInBlocks(text, 1, 4, 3, failAfter);
        EXPECT_TRUE(failed.unreadable);
        for (const std::string& block : failed.blocks) {
            EXPECT_EQ(block.back(), '\n') << "only whole lines before the failure";
        }
        EXPECT_LT(failed.consumed, failAfter + 1);
    }
}

// Whether the file is UTF-8 is known from its bytes as they were read, by lines or in blocks
// and in reads of any size, and from the rest of the file where the lines stopped before its
// end; no line comes after. A source that fails leaves it unknown: false.
TEST(LineReader, ReadsAsUtf8ByEveryByteOfTheFile)
{
    const struct Case {
        const char* what;
        std::string text;
        bool utf8;
    } cases[] = {
        {"ASCII", "P1 1 2\nP2 3 4\n", true},
        {"UTF-8 in the first line", "Bra\xC8\x99ov 1 2\nP2 3 4\n", true},
        {"UTF-8 first, code page 1250 last", "Bra\xC8\x99ov 1 2\nP2 3 4\nBra\xBAov 5 6\n", false},
        {"a character cut short by the end", "P1 1 2\nP2 3 4\nP\xC8", false},
    };
    for (const Case& c : cases) {
        for (std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{4096}}) {
            for (int lines : {0, 1, 2, 5}) {
                SCOPED_TRACE(testing::Message() << c.what << ", reads of " << piece << ", " << lines << " lines");
                LineReader reader(TextSource(c.text, piece), piece);
                for (int i = 0; i < lines; ++i)
                    reader.Next();
                EXPECT_EQ(reader.ReadsAsUtf8(), c.utf8);
                EXPECT_FALSE(reader.Next());
            }
            SCOPED_TRACE(testing::Message() << c.what << ", reads of " << piece << ", in blocks");
            LineReader reader(TextSource(c.text, piece), piece);
            reader.Next();
            std::string block;
            while (reader.NextBlock(block, 4)) {
            }
            EXPECT_EQ(reader.ReadsAsUtf8(), c.utf8);
        }
    }
    std::size_t left = 10;
    ByteSource failing = [&left](char* buffer, std::size_t) -> std::optional<std::size_t> {
        if (left == 0)
            return std::nullopt;
        --left;
        *buffer = 'P';
        return 1;
    };
    LineReader reader(failing);
    EXPECT_FALSE(reader.ReadsAsUtf8());
    EXPECT_TRUE(reader.Unreadable());
}

}  // namespace
