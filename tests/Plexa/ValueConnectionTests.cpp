#include "JuceTestSupport.h"
#include "ValueConnection.h"

#include <gtest/gtest.h>

using Corvane::Plexa::ValueConnection;
using calyra::testing::DrainMessages;
using calyra::testing::PumpMessagesUntil;

namespace
{
// Counts the notifications a value sends.
struct Notifications : juce::Value::Listener
{
    juce::Value value;
    int count = 0;

    explicit Notifications (const juce::Value& toWatch) : value (toWatch)   { value.addListener (this); }
    ~Notifications() override                                              { value.removeListener (this); }

    void valueChanged (juce::Value&) override   { ++count; }
};

struct Connected : ::testing::Test
{
    juce::Value a { juce::var (0) }, b { juce::var (0) };

    // B holds twice A; the way back is deliberately not the inverse, so an echo would show.
    ValueConnection connection { a, b,
                                 [] (const juce::var& v) { return juce::var (static_cast<int> (v) * 2); },
                                 [] (const juce::var& v) { return juce::var (static_cast<int> (v) + 1000); } };
    Notifications notificationsOfA { a }, notificationsOfB { b };
};
} // namespace

TEST_F (Connected, AChangeCrossesOnceAndIsNotEchoed)
{
    a = 5;
    ASSERT_TRUE (PumpMessagesUntil ([&] { return notificationsOfB.count == 1; }));
    ASSERT_TRUE (DrainMessages());
    ASSERT_TRUE (DrainMessages());
    EXPECT_EQ (static_cast<int> (b.getValue()), 10);
    EXPECT_EQ (static_cast<int> (a.getValue()), 5);
    EXPECT_EQ (notificationsOfA.count, 1);

    b = 7;
    ASSERT_TRUE (PumpMessagesUntil ([&] { return notificationsOfA.count == 2; }));
    ASSERT_TRUE (DrainMessages());
    EXPECT_EQ (static_cast<int> (a.getValue()), 1007);
    EXPECT_EQ (static_cast<int> (b.getValue()), 7);
    EXPECT_EQ (notificationsOfB.count, 2);
}

TEST_F (Connected, AnEqualValueIsNotWrittenAndSetsNoFlag)
{
    b = 8;
    ASSERT_TRUE (PumpMessagesUntil ([&] { return notificationsOfA.count == 1; }));
    ASSERT_TRUE (DrainMessages());
    ASSERT_EQ (static_cast<int> (a.getValue()), 1008);

    // 4 converts to 8, which B already holds: B is left alone...
    a = 4;
    ASSERT_TRUE (PumpMessagesUntil ([&] { return notificationsOfA.count == 2; }));
    ASSERT_TRUE (DrainMessages());
    EXPECT_EQ (notificationsOfB.count, 1);

    // ...and no ignore flag waits to swallow B's next real change.
    b = 9;
    ASSERT_TRUE (PumpMessagesUntil ([&] { return static_cast<int> (a.getValue()) == 1009; }));
}

TEST (ValueConnection, DisabledWritesNothingButStillConsumesAPendingFlag)
{
    juce::Value a { juce::var (0) }, b { juce::var (0) };
    ValueConnection* connectionPointer = nullptr;

    // The converter disables the connection after its write is decided, so the notification of
    // that write arrives at a disabled connection with B's ignore flag set.
    ValueConnection connection (a, b, [&] (const juce::var& v) { connectionPointer->SetEnabled (false); return v; });
    connectionPointer = &connection;
    Notifications notificationsOfA { a }, notificationsOfB { b };

    a = 3;
    ASSERT_TRUE (PumpMessagesUntil ([&] { return notificationsOfB.count == 1; }));
    ASSERT_TRUE (DrainMessages());
    EXPECT_FALSE (connection.IsEnabled());
    EXPECT_EQ (static_cast<int> (b.getValue()), 3);

    b = 4;
    ASSERT_TRUE (PumpMessagesUntil ([&] { return notificationsOfB.count == 2; }));
    ASSERT_TRUE (DrainMessages());
    EXPECT_EQ (static_cast<int> (a.getValue()), 3);

    // The flag was consumed while disabled: once enabled, B's next change crosses.
    connection.SetEnabled (true);
    b = 6;
    ASSERT_TRUE (PumpMessagesUntil ([&] { return static_cast<int> (a.getValue()) == 6; }));
}

TEST (ValueConnection, UnrelatedValuesAreIgnored)
{
    juce::Value a { juce::var (1) }, b { juce::var (2) }, other { juce::var (3) };
    ValueConnection connection (a, b);
    connection.valueChanged (other);
    EXPECT_EQ (static_cast<int> (a.getValue()), 1);
    EXPECT_EQ (static_cast<int> (b.getValue()), 2);
}
