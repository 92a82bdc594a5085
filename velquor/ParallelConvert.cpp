#include "velquor/ParallelConvert.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace velquor {

std::size_t BlockSize(const Threads& threads, std::uint64_t size)
{
    // A block under a hundredth of the file moves the figure by less than one.
    constexpr std::size_t least = std::size_t{1} << 12;
    return static_cast<std::size_t>(std::min<std::uint64_t>(threads.block, std::max<std::uint64_t>(size / 128, least)));
}

namespace {

// A slot's block is filled by the reading thread, converted by a worker, then written by the
// reading thread and filled again; the slots go round in file order.
enum class Stage { Free, Read, Converting, Converted };

void ConvertCaught(const std::function<void(Block&)>& convert, Block& block)
{
    block.thrown = nullptr;
    try {
        convert(block);
    } catch (...) {
        block.thrown = std::current_exception();
    }
}

}  // namespace

void ConvertBlocks(const Threads& threads, const std::function<bool(Block&)>& read,
                   const std::function<void(Block&)>& convert, const std::function<bool(Block&)>& write)
{
    // More threads than this would hold more blocks than the memory a conversion may take.
    constexpr unsigned most = 16;
    const unsigned count = std::clamp(threads.count, 1u, most);
    // Two blocks a thread: one being converted while the other waits, converted or read.
    std::vector<Block> blocks(2 * std::size_t{count});
    std::vector<Stage> stages(blocks.size(), Stage::Free);
    std::mutex mutex;
    std::condition_variable toConvert;
    std::condition_variable converted;
    std::uint64_t readCount = 0;  // blocks read; the next to be read is blocks[readCount % size]
    std::uint64_t taken = 0;      // blocks a worker took
    bool stop = false;
    auto slot = [&](std::uint64_t n) { return static_cast<std::size_t>(n % blocks.size()); };

    auto work = [&] {
        std::unique_lock lock(mutex);
        for (;;) {
            toConvert.wait(lock, [&] { return stop || taken < readCount; });
            if (stop)
                return;
            const std::size_t k = slot(taken++);
            stages[k] = Stage::Converting;
            lock.unlock();
            ConvertCaught(convert, blocks[k]);
            lock.lock();
            stages[k] = Stage::Converted;
            converted.notify_all();
        }
    };
    // Declared after what they use, so that they end before it goes.
    std::vector<std::unique_ptr<Thread>> workers;
    auto end = [&] {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        toConvert.notify_all();
        workers.clear();
    };
    std::uint64_t written = 0;
    bool more = true;
    try {
        if (threads.start && count > 1)
            for (unsigned i = 0; i < count; ++i)
                if (std::unique_ptr<Thread> worker = threads.start(work))
                    workers.push_back(std::move(worker));
        for (;;) {
            // Every free slot is read into: the workers never wait for the reading.
            while (more && readCount - written < blocks.size()) {
                Block& block = blocks[slot(readCount)];
                more = read(block);
                if (!more)
                    break;
                if (workers.empty()) {
                    ConvertCaught(convert, block);
                    stages[slot(readCount)] = Stage::Converted;
                    ++readCount;
                    continue;
                }
                std::lock_guard lock(mutex);
                stages[slot(readCount)] = Stage::Read;
                ++readCount;
                toConvert.notify_one();
            }
            if (written == readCount)
                break;
            Block& next = blocks[slot(written)];
            {
                std::unique_lock lock(mutex);
                converted.wait(lock, [&] { return stages[slot(written)] == Stage::Converted; });
            }
            if (next.thrown)
                std::rethrow_exception(next.thrown);
            const bool go = write(next);
            {
                std::lock_guard lock(mutex);
                stages[slot(written)] = Stage::Free;
            }
            ++written;
            if (!go)
                break;
        }
    } catch (...) {
        end();
        throw;
    }
    end();
}

}  // namespace velquor
