#include "request_gate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

TEST(RequestGate, OneHolderAtATimeAndAStopEndsTheWait)
{
    CRequestGate gate;
    std::atomic<int> stop{0};
    ASSERT_TRUE(gate.Enter(&stop));
    bool other = true, otherTry = true;
    std::atomic<int> otherStop{1};
    // Another thread: the gate is held, and its stop is already asked for.
    std::thread t([&] {
        otherTry = gate.TryEnter();
        other = gate.Enter(&otherStop);
    });
    t.join();
    EXPECT_FALSE(otherTry);
    EXPECT_FALSE(other);
    gate.Leave();
    {
        CRequestGateHold hold(gate, &stop);
        EXPECT_TRUE(hold.Held());
        std::thread u([&] { otherTry = gate.TryEnter(); });
        u.join();
        EXPECT_FALSE(otherTry);
    }
    EXPECT_TRUE(gate.TryEnter());
    gate.Leave();
}

namespace {

// Waits (bounded) until cond holds.
bool Eventually(const std::function<bool()>& cond)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!cond()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace

TEST(FairTurns, AClientServedBeforeWaitsBehindOneNotYetServed)
{
    // Six clients post long requests, each again as soon as it is done; a
    // seventh sends one short request: it is taken in (the queue has room)
    // and gets the very next turn.
    CFairTurns turns;
    std::atomic<int> stop{0};
    const int room = 14;
    std::mutex orderLock;
    std::vector<std::string> order;
    ASSERT_EQ(turns.Wait("poster0", 1, room, &stop, 30000), CFairTurns::TURN);  // one at work already
    std::vector<std::thread> posters;
    for (int i = 1; i < 6; ++i)
        posters.emplace_back([&, i] {
            const std::string me = "poster" + std::to_string(i);
            for (int round = 0; round < 3; ++round) {
                if (turns.Wait(me, 1, room, &stop, 30000) != CFairTurns::TURN)
                    return;
                {
                    std::lock_guard<std::mutex> g(orderLock);
                    order.push_back(me);
                }
                turns.Done();
            }
        });
    ASSERT_TRUE(Eventually([&] { return turns.Waiting() >= 5; }));  // the posters in line
    CFairTurns::Result shortOne = CFairTurns::FULL;
    std::thread typed([&] {
        shortOne = turns.Wait("typist", 1, room, &stop, 30000);
        {
            std::lock_guard<std::mutex> g(orderLock);
            order.push_back("typist");
        }
        if (shortOne == CFairTurns::TURN)
            turns.Done();
    });
    // The typist in line behind the five: poster0's turn ends.
    ASSERT_TRUE(Eventually([&] { return turns.Waiting() >= 6; }));
    turns.Done();
    typed.join();
    for (auto& t : posters)
        t.join();
    EXPECT_EQ(shortOne, CFairTurns::TURN);
    ASSERT_FALSE(order.empty());
    // The posters waiting before it were never served either: the typist comes
    // at most after those, never after a second turn of any poster.
    const auto typist = std::find(order.begin(), order.end(), "typist");
    ASSERT_NE(typist, order.end());
    std::set<std::string> before(order.begin(), typist);
    EXPECT_EQ(static_cast<std::size_t>(typist - order.begin()), before.size()) << "a poster was served twice first";
}

TEST(FairTurns, BoundsPerClientPerAddressAndInAll)
{
    CFairTurns turns;
    std::atomic<int> stop{0};
    ASSERT_EQ(turns.Wait("a", 1, 8, &stop, 1000), CFairTurns::TURN);
    std::atomic<int> released{0};
    // A second request of "a" waits; a third has no room.
    std::thread second([&] { EXPECT_EQ(turns.Wait("a", 1, 8, &stop, 30000), CFairTurns::GAVE_UP); ++released; });
    // Each check below comes once the requests before it are in line, however
    // slowly a loaded machine starts their threads.
    EXPECT_TRUE(Eventually([&] { return turns.Waiting() >= 1; })) << "the second request of a never got in line";
    EXPECT_EQ(turns.Wait("a", 1, 8, &stop, 1000), CFairTurns::FULL);
    // One address holds at most three quarters of the room (6 of 8).
    std::vector<std::thread> others;
    for (int i = 0; i < 4; ++i)
        others.emplace_back([&, i] {
            EXPECT_EQ(turns.Wait("b" + std::to_string(i), 1, 8, &stop, 30000), CFairTurns::GAVE_UP);
            ++released;
        });
    EXPECT_TRUE(Eventually([&] { return turns.Waiting() >= 5; })) << "the four clients of b never got in line";
    EXPECT_EQ(turns.Wait("c", 1, 8, &stop, 1000), CFairTurns::FULL);
    // Another address still gets in line; the whole room is 8.
    std::thread far([&] { EXPECT_EQ(turns.Wait("d", 2, 8, &stop, 30000), CFairTurns::GAVE_UP); ++released; });
    EXPECT_TRUE(Eventually([&] { return turns.Waiting() >= 6; })) << "the client at another address never got in line";
    EXPECT_EQ(turns.Wait("e", 3, 8, &stop, 1000), CFairTurns::GAVE_UP);  // room for it; it waits its second
    // The stop ends every wait.
    stop = 1;
    second.join();
    far.join();
    for (auto& t : others)
        t.join();
    EXPECT_EQ(released.load(), 6);
    turns.Done();
    stop = 0;
    EXPECT_EQ(turns.Wait("a", 1, 8, &stop, 1000), CFairTurns::TURN);
    turns.Done();
}

TEST(FairTurns, ShortRequestsWaitBehindAtMostTheLongOneAtWork)
{
    // Six clients whose turns are long, each again as soon as it is done;
    // another client's short requests each get the turn after the one at work.
    CFairTurns turns;
    std::atomic<int> stop{0};
    std::atomic<int> longTurns{0};
    std::atomic<bool> done{false};
    std::vector<std::thread> posters;
    for (int i = 0; i < 6; ++i)
        posters.emplace_back([&, i] {
            while (!done) {
                if (turns.Wait("poster" + std::to_string(i), 1, 14, &stop, 30000) != CFairTurns::TURN)
                    return;
                ++longTurns;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                turns.Done();
            }
        });
    ASSERT_TRUE(Eventually([&] { return longTurns.load() >= 12; }));  // every poster has had turns
    std::vector<int> waitedBehind;
    for (int i = 0; i < 5; ++i) {
        const int before = longTurns.load();
        ASSERT_EQ(turns.Wait("typist", 1, 14, &stop, 30000), CFairTurns::TURN);
        waitedBehind.push_back(longTurns.load() - before);
        turns.Done();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    done = true;
    for (auto& t : posters)
        t.join();
    // The one at work, and one that may begin between the count and the
    // typist's getting in line; taking turns by rounds would make it six
    // every time. A loaded machine may hold the typist between the two now
    // and then, so the typical wait is what is judged: the median.
    std::vector<int> sorted = waitedBehind;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_LE(sorted[sorted.size() / 2], 2) << "long turns begun while a short request waited";
}
