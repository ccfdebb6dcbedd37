// The main frame's timer gate, driven by a scripted sequence of timer events
// in place of real time: a resize skips exactly the next two events of
// either timer; a deactivation and a running tick hold every event off.
#include "tick_gate.h"

#include <gtest/gtest.h>

#include <string>

TEST(TickGate, ResizeSkipsExactlyTheNextTwoEventsOfEitherTimer)
{
    CTickGate gate;
    std::string ran;
    auto mail = [&] { ran += "M"; };
    auto fast = [&] { ran += "F"; };
    gate.OnTimer(fast);
    gate.OnResize();
    gate.OnTimer(mail);  // skipped
    gate.OnTimer(fast);  // skipped
    gate.OnTimer(fast);
    gate.OnTimer(mail);
    EXPECT_EQ(ran, "FFM");
    // Two resizes in a row still skip two events, not four.
    gate.OnResize();
    gate.OnResize();
    gate.OnTimer(fast);
    gate.OnTimer(fast);
    gate.OnTimer(mail);
    EXPECT_EQ(ran, "FFMM");
    EXPECT_EQ(gate.SkipCount(), 0);
}

TEST(TickGate, DeactivationAndNestedTicksHoldEventsOff)
{
    CTickGate gate;
    int ticks = 0;
    gate.SetDeactivating(true);
    EXPECT_FALSE(gate.OnTimer([&] { ++ticks; }));
    gate.SetDeactivating(false);
    // A timer event that arrives inside a tick (a message box's loop) waits.
    EXPECT_TRUE(gate.OnTimer([&] {
        ++ticks;
        EXPECT_TRUE(gate.InTick());
        EXPECT_FALSE(gate.OnTimer([&] { ++ticks; }));
    }));
    EXPECT_FALSE(gate.InTick());
    EXPECT_EQ(ticks, 1);
    // A tick that throws leaves the gate open.
    try {
        gate.OnTimer([] { throw 1; });
    } catch (int) {
    }
    EXPECT_FALSE(gate.InTick());
}

TEST(TickGate, MailTickPeriodClampsARateOfZero)
{
    EXPECT_EQ(MailTickPeriodMs(60), 600u);
    EXPECT_EQ(MailTickPeriodMs(1), 10u);
    EXPECT_EQ(MailTickPeriodMs(0), 10u);
    EXPECT_EQ(MailTickPeriodMs(-5), 10u);
}

TEST(TickGate, HoldIsNestedAndEndsWithItsLastRelease)
{
    CTickGate gate;
    int ticks = 0;
    auto tick = [&] { ++ticks; };
    gate.Hold(true);
    gate.Hold(true);
    EXPECT_FALSE(gate.OnTimer(tick));
    gate.Hold(false);
    EXPECT_FALSE(gate.OnTimer(tick));  // the outer hold still stands
    gate.Hold(false);
    EXPECT_TRUE(gate.OnTimer(tick));
    // A release without a hold does not bank a release for later.
    gate.Hold(false);
    gate.Hold(true);
    EXPECT_FALSE(gate.OnTimer(tick));
    gate.Hold(false);
    EXPECT_EQ(ticks, 1);
}

TEST(TickGate, AnAskedTickPassesTheResizeSkipButNotAHoldOrARunningTick)
{
    CTickGate gate;
    std::string ran;
    auto asked = [&] { ran += "A"; };
    gate.OnResize();
    EXPECT_TRUE(gate.RunAsked(asked));
    // The skip is left for the timers' own events.
    EXPECT_EQ(gate.SkipCount(), 2);
    gate.OnTimer([&] { ran += "M"; });
    gate.OnTimer([&] { ran += "M"; });
    gate.OnTimer([&] { ran += "M"; });
    EXPECT_EQ(ran, "AM");
    // Held off as an event is, and run once the gate opens.
    gate.SetDeactivating(true);
    EXPECT_FALSE(gate.RunAsked(asked));
    gate.SetDeactivating(false);
    gate.Hold(true);
    EXPECT_FALSE(gate.RunAsked(asked));
    gate.Hold(false);
    EXPECT_TRUE(gate.OnTimer([&] {
        EXPECT_FALSE(gate.RunAsked(asked));
    }));
    EXPECT_FALSE(gate.InTick());
    EXPECT_TRUE(gate.RunAsked(asked));
    EXPECT_EQ(ran, "AMA");
}
