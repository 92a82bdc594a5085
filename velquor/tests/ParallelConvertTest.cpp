#include "velquor/ParallelConvert.h"

#include "velquor/tests/StdThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

namespace velquor {
namespace {

// Blocks numbered from 0, their text the number; a block's conversion is its text twice,
// slower for some blocks than for later ones, so that later blocks are converted first.
struct Numbered {
    int count;
    int next = 0;
    bool Read(Block& block)
    {
        if (next == count)
            return false;
        block.text = std::to_string(next++);
        return true;
    }
    static void Convert(Block& block)
    {
        if (std::stoi(block.text) % 3 == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        block.csv = block.text + block.text;
    }
};

// Whatever the threads, the blocks are written in the order they were read, each once, with
// what their own conversion gave; without threads the calling thread converts them.
TEST(ConvertBlocks, WritesEveryBlockInFileOrder)
{
    for (int count : {0, 1, 2, 7, 100}) {
        for (unsigned threads : {1u, 2u, 3u, 8u, 40u}) {
            for (bool startable : {true, false}) {
                SCOPED_TRACE(testing::Message() << count << " blocks, " << threads << " threads"
                                                << (startable ? "" : " that cannot be started"));
                Threads given = StdThreads(threads, 64);
                std::atomic<int> started = 0;
                if (!startable)
                    given.start = [&](std::function<void()>) -> std::unique_ptr<Thread> {
                        ++started;
                        return nullptr;
                    };
                Numbered blocks{count};
                std::vector<std::string> written;
                ConvertBlocks(
                    given, [&](Block& block) { return blocks.Read(block); }, Numbered::Convert,
                    [&](Block& block) {
                        written.push_back(block.csv);
                        return true;
                    });
                std::vector<std::string> expected;
                for (int i = 0; i < count; ++i)
                    expected.push_back(std::to_string(i) + std::to_string(i));
                EXPECT_EQ(written, expected);
                EXPECT_EQ(started, startable || threads < 2 ? 0 : std::min(threads, 16u));
            }
        }
    }
}

// A write that says stop is the last: the blocks after it, read or converted already, are
// not written.
TEST(ConvertBlocks, StopsAtTheWriteThatSaysSo)
{
    for (unsigned threads : {1u, 2u, 5u}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        Numbered blocks{50};
        std::vector<std::string> written;
        ConvertBlocks(
            StdThreads(threads, 64), [&](Block& block) { return blocks.Read(block); }, Numbered::Convert,
            [&](Block& block) {
                written.push_back(block.text);
                return block.text != "17";
            });
        ASSERT_EQ(written.size(), 18u);
        EXPECT_EQ(written.back(), "17");
    }
}

// What a conversion throws comes out in file order, after every block before it was written.
TEST(ConvertBlocks, AConversionThatThrowsStopsAtItsTurn)
{
    for (unsigned threads : {1u, 3u}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        Numbered blocks{30};
        std::vector<std::string> written;
        auto convert = [](Block& block) {
            if (block.text == "12" || block.text == "20")
                throw std::length_error(block.text);
            Numbered::Convert(block);
        };
        try {
            ConvertBlocks(
                StdThreads(threads, 64), [&](Block& block) { return blocks.Read(block); }, convert,
                [&](Block& block) {
                    written.push_back(block.text);
                    return true;
                });
            ADD_FAILURE() << "nothing thrown";
        } catch (const std::length_error& e) {
            EXPECT_STREQ(e.what(), "12");
        }
        EXPECT_EQ(written.size(), 12u);
    }
}

TEST(ConvertBlocks, BlocksAreAHundredthOfTheFileAtMostAndNoLargerThanAsked)
{
    const Threads threads = StdThreads(4, std::size_t{1} << 18);
    EXPECT_EQ(BlockSize(threads, std::uint64_t{1} << 30), std::size_t{1} << 18);
    EXPECT_EQ(BlockSize(threads, std::uint64_t{1} << 24), std::size_t{1} << 17);
    EXPECT_LE(BlockSize(threads, 10'000'000) * 100, 10'000'000u);
    EXPECT_EQ(BlockSize(StdThreads(4, 64), std::uint64_t{1} << 30), 64u);
}

}  // namespace
}  // namespace velquor
