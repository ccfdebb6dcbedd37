// fx::PerThread: one object per thread, made on first use and destroyed,
// whole and once, when its thread ends.
#include "fx/per_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string kText(48, 'w');  // too long for a string's own buffer: on the heap

std::atomic<int> g_made{0};
std::atomic<int> g_destroyedWhole{0};
std::atomic<int> g_destroyedBroken{0};

struct Tracked {
    std::string text = kText;
    Tracked() { ++g_made; }
    ~Tracked() { ++(text == kText ? g_destroyedWhole : g_destroyedBroken); }
};

fx::PerThread<Tracked> t_tracked;

} // namespace

TEST(PerThread, EachThreadHasItsOwnObjectDestroyedWholeWhenItEnds)
{
    Tracked& mine = t_tracked.Get();
    EXPECT_EQ(&mine, &t_tracked.Get());
    const int madeBefore = g_made;

    const int kThreads = 8;
    std::vector<const Tracked*> seen(kThreads, nullptr);
    std::vector<int> stable(kThreads, 0);
    for (int round = 0; round < 5; ++round) {
        // All hold their objects at once (an ended thread's memory may be reused).
        std::atomic<int> holding{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i) {
            threads.emplace_back([&seen, &stable, &holding, i] {
                Tracked& t = t_tracked.Get();
                t.text += "!";  // each thread's object is its own to change
                ++holding;
                while (holding < kThreads)
                    std::this_thread::yield();
                t.text.pop_back();
                seen[i] = &t;
                stable[i] = &t_tracked.Get() == &t;
            });
        }
        // A thread that never asks makes no object.
        threads.emplace_back([] {});
        for (std::thread& t : threads)
            t.join();
        std::set<const Tracked*> distinct(seen.begin(), seen.end());
        EXPECT_EQ(distinct.size(), static_cast<size_t>(kThreads)) << "round " << round;
        EXPECT_EQ(distinct.count(&mine), 0u);
        for (int i = 0; i < kThreads; ++i)
            EXPECT_TRUE(stable[i]) << "round " << round << ", thread " << i;
    }
    EXPECT_EQ(g_made - madeBefore, 5 * kThreads);
    EXPECT_EQ(g_destroyedWhole, 5 * kThreads);
    EXPECT_EQ(g_destroyedBroken, 0);
    EXPECT_EQ(mine.text, kText);  // this thread's object lives on
}
