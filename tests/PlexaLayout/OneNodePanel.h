#pragma once

// A panel of one widget node for the wrapper tests.

#include "Interface/Builder.h"
#include "Wrappers/Base.h"
#include "JuceTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace calyra::testing
{

/** A panel of one widget node, built by Build(), with images from a scratch folder. */
struct OneNode
{
    explicit OneNode (juce::ValueTree widget)
    {
        resources->AddLocation (folder.Get());
        panel.appendChild (widget, nullptr);
        builder.SetResources (resources);
        builder.SetImageCache (&cache);
        builder.SetFontCache (&fonts);
    }

    void Build()   { builder.Build(); }

    template <typename T>
    T& Widget() const
    {
        auto* widget = dynamic_cast<T*> (builder.GetWrappers().getUnchecked (0)->GetComponent());

        if (widget == nullptr)   // the test fails with this, not with a null reference
            throw std::logic_error ("the node built no widget of the asked type");

        return *widget;
    }

    juce::ValueTree Node() const   { return panel.getChild (0); }

    // Writes a PNG of the given size and colour; the name is unique to the running test, as
    // decoded images are cached process-wide by name.
    juce::String WriteImage (const juce::String& name, juce::Colour colour, int w = 10, int h = 10)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        image.clear (image.getBounds(), colour);
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        const auto path = juce::String (::testing::UnitTest::GetInstance()->current_test_info()->name()) + "/" + name;
        folder.Write (path, out.getMemoryBlock());
        return path;
    }

    ScratchFolder folder;
    Corvane::Plexa::Resources::Ptr resources { new Corvane::Plexa::Resources() };
    Corvane::Plexa::ImageCache cache { resources };
    Corvane::Plexa::FontCache fonts { resources };
    juce::Component parent;
    juce::ValueTree panel { "Panel" };
    Corvane::PlexaLayout::Interface::Builder builder { &parent, panel };
};

} // namespace calyra::testing
