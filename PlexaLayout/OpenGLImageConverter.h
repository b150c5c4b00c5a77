#pragma once

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <memory>
#include <vector>

namespace Corvane::PlexaLayout
{

/**
    Hands images to whoever makes OpenGL-backed copies of them. Producers queue images from any
    thread into a bounded lock-free ring and get a ticket; the consumer takes them out in order and
    reports each converted image to the listeners with its ticket. The application never installs
    one; the image component wrapper uses it when a resource manager offers it.
*/
class OpenGLImageConverter
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The converted image of an earlier QueueConversion (on the message thread). */
        virtual void ImageConverted (juce::Image image, juce::int64 ticket) = 0;
    };

    /** The capacity is rounded up to a power of two (at least 2). */
    explicit OpenGLImageConverter (int capacity = 64);
    ~OpenGLImageConverter();

    /** Queues the image; its ticket, or 0 when the image is null, already OpenGL-backed or the
        ring is full (the ticket number is used up all the same). Any thread. */
    juce::int64 QueueConversion (juce::Image image);

    /** Takes the oldest queued image out (one consumer); false when the ring is empty. */
    bool TakeNext (juce::Image& image, juce::int64& ticket);

    /** Tells every listener, last added first (message thread). */
    void NotifyConverted (const juce::Image& image, juce::int64 ticket);

    void AddListener (Listener* listener);
    void RemoveListener (Listener* listener);

private:
    struct Cell
    {
        std::atomic<size_t> sequence { 0 };
        juce::int64 ticket = 0;
        juce::Image image;
    };

    std::unique_ptr<Cell[]> cells;
    size_t mask;
    std::atomic<size_t> enqueuePosition { 0 };
    size_t dequeuePosition = 0;
    std::atomic<juce::int64> ticketCounter { 1 };
    juce::Array<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OpenGLImageConverter)
};

} // namespace Corvane::PlexaLayout
