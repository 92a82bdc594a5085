#pragma once

// A large coordinate file converted on several threads: its lines in blocks, each block
// converted on whichever thread is free, the results taken in file order.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace velquor {

// A thread the platform started; destroying it waits for it to end.
class Thread {
public:
    virtual ~Thread() = default;
};

// Where the conversion of a large file may run. The platform gives the threads; `block` and
// `from` are the program's, and tests make them small.
struct Threads {
    // How many threads convert at once: the processors the process may run on, 16 at most.
    // Below 2 every file is converted on the thread that reads it.
    unsigned count = 1;
    // Starts `work` on a new thread, or returns nullptr when none can be started.
    std::function<std::unique_ptr<Thread>(std::function<void()> work)> start;
    // The largest block of lines a thread takes at a time.
    std::size_t block = std::size_t{1} << 18;
    // Files shorter than this are read and converted on one thread: their threads' start
    // would cost more than it saves.
    std::uint64_t from = std::uint64_t{1} << 20;
};

// The blocks of a file of `size` bytes: small enough that every progress figure comes, and
// at most threads.block.
std::size_t BlockSize(const Threads& threads, std::uint64_t size);

// A block of whole lines of a file and what converting it gave.
struct Block {
    std::string text;       // the lines, with their line endings
    std::uint64_t end = 0;  // the bytes of the file up to the end of the block
    // What converting gives: the CSV lines of the block's points, how many lines it holds,
    // and at the first line that cannot be read or converted, its fault, its line counted
    // from the block's first line as 1, and what it is.
    std::string csv;
    int lines = 0;
    std::optional<int> faultLine;
    std::string problem;
    bool unconverted = false;   // the line was read, but its point cannot be converted
    std::exception_ptr thrown;  // what the conversion threw, thrown again in file order
};

// Takes the blocks that `read` gives (false when there is none left), converts each with
// `convert` on up to threads.count threads, and hands them to `write` in file order, each
// once; `write` returns false to stop, and then no further block is written. Blocks that a
// conversion threw for are thrown again when their turn comes. Without threads to start,
// the calling thread converts them.
void ConvertBlocks(const Threads& threads, const std::function<bool(Block&)>& read,
                   const std::function<void(Block&)>& convert, const std::function<bool(Block&)>& write);

}  // namespace velquor
