/*
 * Tests the converter's queue on its own: the tickets it hands out, its refusal when full,
 * listener dispatch and several threads queueing at once. The first test fills a ring of two,
 * takes one image back and checks that a refused image still uses up a ticket number, then checks
 * that a listener added twice hears each notification once and a removed one hears no more. The
 * second test has four threads queue 500 images each into a ring of 4096 and checks that all 2000
 * tickets differ, none is 0 and every image can be taken back.
 */
#include "OpenGLImageConverter.h"
#include "JuceTestSupport.h"

#include <gtest/gtest.h>

using Corvane::PlexaLayout::OpenGLImageConverter;

namespace
{
// Any valid image will do, since only null images are refused; the content is never checked.
juce::Image Picture()
{
    juce::Image image (juce::Image::ARGB, 4, 4, true);
    image.clear (image.getBounds(), juce::Colours::orange);
    return image;
}

// Keeps the tickets in the order they were notified and ignores the image.
struct Recorder : OpenGLImageConverter::Listener
{
    void ImageConverted (juce::Image, juce::int64 ticket) override   { tickets.add (ticket); }
    juce::Array<juce::int64> tickets;
};
} // namespace

TEST (OpenGLImageConverter, TicketsAndAFullRing)
{
    // The third image is expected to be refused, so the argument acts as the ring's capacity.
    OpenGLImageConverter converter (2);

    // Throughout the test a ticket of 0 means "not queued".
    EXPECT_EQ (converter.QueueConversion ({}), 0) << "a null image queues nothing";

    const auto first = converter.QueueConversion (Picture());
    const auto second = converter.QueueConversion (Picture());
    EXPECT_GT (first, 0);
    EXPECT_EQ (second, first + 1);

    // Two images are waiting in a ring of two, so this one is refused; it still takes ticket
    // second + 1, which is why the next accepted one gets second + 2.
    EXPECT_EQ (converter.QueueConversion (Picture()), 0) << "full";

    juce::Image image;
    juce::int64 ticket = 0;
    // Images come out oldest first, and taking one frees a slot for the next queue call.
    ASSERT_TRUE (converter.TakeNext (image, ticket));
    EXPECT_EQ (ticket, first);
    EXPECT_TRUE (image.isValid());

    // The dropped image used up its ticket number.
    EXPECT_EQ (converter.QueueConversion (Picture()), second + 2);

    Recorder a, b;
    converter.AddListener (&a);
    // Added a second time; the expected { 9, 10 } shows a duplicate listener is notified only
    // once.
    converter.AddListener (&a);
    converter.AddListener (&b);
    // Ticket 9 was never queued; notifying does not depend on the queue.
    converter.NotifyConverted (image, 9);
    converter.RemoveListener (&b);
    converter.NotifyConverted (image, 10);
    EXPECT_EQ (a.tickets, juce::Array<juce::int64> ({ 9, 10 }));
    EXPECT_EQ (b.tickets, juce::Array<juce::int64> ({ 9 }));
}

TEST (OpenGLImageConverter, ManyProducersGetDistinctTickets)
{
    // Larger than the 2000 images queued, so no call is refused; refusals would all return 0 and
    // fall together in the set below.
    OpenGLImageConverter converter (4096);
    std::vector<std::thread> producers;
    // Each thread appends only to its own array, so the arrays need no locking.
    std::array<juce::Array<juce::int64>, 4> tickets;

    for (size_t p = 0; p < tickets.size(); ++p)
        producers.emplace_back ([&, p] {
            for (int i = 0; i < 500; ++i)
                tickets[p].add (converter.QueueConversion (Picture()));
        });

    for (auto& producer : producers)
        producer.join();

    std::set<juce::int64> all;

    for (const auto& list : tickets)
        for (auto ticket : list)
            all.insert (ticket);

    // 2000 entries in the set means no ticket was handed out twice, and no 0 means no image was
    // refused.
    EXPECT_EQ (all.size(), 2000u);
    EXPECT_EQ (all.count (0), 0u);

    juce::Image image;
    juce::int64 ticket = 0;
    int taken = 0;

    // Drains the ring: every queued image must still be there to take.
    while (converter.TakeNext (image, ticket))
        ++taken;

    EXPECT_EQ (taken, 2000);
}
