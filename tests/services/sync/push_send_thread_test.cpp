#include "app/services/sync/push_sender.h"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

namespace orvo::test {
namespace {

// A push's batches go one after another on one thread, each waited for
// before the next starts, and the thread is not gone while a batch runs on it.
TEST(PushSendThreadTest, RunsEachBatchInTurnOnOneThreadAndEndsAfterTheLast)
{
    std::vector<std::thread::id> ran;
    {
        PushSendThread thread;
        for (int batch = 0; batch < 3; ++batch) {
            thread.start([&ran] { ran.push_back(std::this_thread::get_id()); });
            thread.wait();
            ASSERT_EQ(ran.size(), std::size_t(batch + 1));  // done once waited for
        }
        EXPECT_THROW(
            {
                std::promise<void> release;
                std::shared_future<void> released = release.get_future().share();
                thread.start([released] { released.wait(); });
                // A second batch while one runs is the caller's fault.
                try {
                    thread.start([] {});
                } catch (...) {
                    release.set_value();
                    throw;
                }
                release.set_value();
            },
            std::logic_error);
    }
    ASSERT_EQ(ran.size(), 3u);
    EXPECT_NE(ran[0], std::this_thread::get_id());
    EXPECT_EQ(ran[1], ran[0]);
    EXPECT_EQ(ran[2], ran[0]);

    // Ended right after a batch was handed over: the batch still runs first.
    bool finished = false;
    {
        PushSendThread thread;
        thread.start([&finished] { finished = true; });
    }
    EXPECT_TRUE(finished);
}

}  // namespace
}  // namespace orvo::test
