#pragma once

// The platform's threads, as the native tests give them to a conversion: std::thread's.

#include "velquor/ParallelConvert.h"

#include <thread>

namespace velquor {

class StdThread : public Thread {
public:
    explicit StdThread(std::function<void()> work) : thread_(std::move(work)) {}
    ~StdThread() override { thread_.join(); }

private:
    std::thread thread_;
};

// `count` threads, each block of at most `block` bytes, from files of `from` bytes on.
inline Threads StdThreads(unsigned count, std::size_t block, std::uint64_t from = 0)
{
    return {.count = count,
            .start = [](std::function<void()> work) -> std::unique_ptr<Thread> {
                return std::make_unique<StdThread>(std::move(work));
            },
            .block = block,
            .from = from};
}

}  // namespace velquor
