// layout-snapshot: builds a panel from a layout document over a resource folder, sets attributes
// and control values, and saves the panel as a PNG. A test tool: needs a display (Xvfb will do).
//
//   layout-snapshot --resources <folder> --panel <document> --out <png>
//                   [--set <Id>.<Attribute>=<value>]... [--value <Id>=<number>]...

#include "DragButton.h"
#include "LedMeterPeak.h"
#include "Meter.h"
#include "Interface/Builder.h"
#include "WindowManagerAtoms.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

using Corvane::PlexaLayout::Interface::Builder;

namespace
{
int Fail (const juce::String& message)
{
    std::fprintf (stderr, "layout-snapshot: %s\n", message.toRawUTF8());
    return 1;
}

/** Sets a slider, knob, drag button or meter to the number (an LED meter's level); false for any
    other widget. */
bool SetValue (juce::Component* component, double value)
{
    if (auto* slider = dynamic_cast<juce::Slider*> (component))
        slider->setValue (value, juce::sendNotificationSync);
    else if (auto* dragButton = dynamic_cast<Corvane::Plexa::DragButton*> (component))
        dragButton->SetValue ((float) value, true);
    else if (auto* meter = dynamic_cast<Corvane::Plexa::Meter*> (component))
        meter->SetValue ((float) value);
    else if (auto* leds = dynamic_cast<Corvane::Plexa::LedMeterPeak*> (component))
        leds->SetLevel ((float) value);
    else
        return false;

    return true;
}

int Run (const juce::StringArray& args)
{
    juce::File resourceFolder, outFile;
    juce::String panelName;
    juce::StringArray sets, values;

    for (int i = 1; i < args.size(); ++i)
    {
        const auto& option = args[i];

        if (i + 1 >= args.size())
            return Fail ("\"" + option + "\" needs a value");

        const auto value = args[++i];

        if (option == "--resources")      resourceFolder = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else if (option == "--panel")     panelName = value;
        else if (option == "--out")       outFile = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else if (option == "--set")       sets.add (value);
        else if (option == "--value")     values.add (value);
        else                              return Fail ("unknown option \"" + option + "\"");
    }

    if (! resourceFolder.isDirectory() || panelName.isEmpty() || outFile == juce::File())
        return Fail ("usage: --resources <folder> --panel <document> --out <png> [--set <Id>.<Attribute>=<value>]... "
                     "[--value <Id>=<number>]...");

    // The document as a file, else as a name inside the resource folder.
    auto panelFile = juce::File::getCurrentWorkingDirectory().getChildFile (panelName);

    if (! panelFile.existsAsFile())
        panelFile = resourceFolder.getChildFile (panelName);

    juce::MemoryBlock bytes;

    if (! panelFile.loadFileAsData (bytes))
        return Fail ("cannot read the document \"" + panelName + "\"");

    const auto panel = Builder::ParseDocument (bytes.getData(), bytes.getSize(), panelName);

    if (! panel.isValid())
        return Fail ("\"" + panelName + "\" is not a layout document");

    Corvane::Plexa::Resources::Ptr resources (new Corvane::Plexa::Resources());
    resources->AddLocation (resourceFolder);
    Corvane::Plexa::ImageCache images (resources);
    Corvane::Plexa::FontCache fonts (resources);

    juce::Component view;
    view.setOpaque (true);
    Builder builder (&view, panel);
    builder.SetResources (resources);
    builder.SetImageCache (&images);
    builder.SetFontCache (&fonts);
    builder.Build();

    if (view.getWidth() <= 0 || view.getHeight() <= 0)
        return Fail ("the panel has no size (\"Width\" and \"Height\" of the panel node)");

    for (const auto& set : sets)
    {
        const auto target = set.upToFirstOccurrenceOf ("=", false, false);
        const auto id = target.upToLastOccurrenceOf (".", false, false);
        const auto attribute = target.fromLastOccurrenceOf (".", false, false);
        auto node = builder.GetTree (id);

        if (! set.containsChar ('=') || id.isEmpty() || attribute.isEmpty() || ! node.isValid())
            return Fail ("cannot apply --set \"" + set + "\"");

        node.setProperty (juce::Identifier (attribute), set.fromFirstOccurrenceOf ("=", false, false), nullptr);
    }

    for (const auto& entry : values)
    {
        const auto id = entry.upToFirstOccurrenceOf ("=", false, false);

        if (! entry.containsChar ('=') || ! SetValue (builder.FindComponent (id), entry.fromFirstOccurrenceOf ("=", false, false).getDoubleValue()))
            return Fail ("cannot apply --value \"" + entry + "\"");
    }

    view.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    view.setVisible (true);

    const auto snapshot = view.createComponentSnapshot (view.getLocalBounds());
    view.removeFromDesktop();

    outFile.getParentDirectory().createDirectory();
    outFile.deleteFile();
    juce::FileOutputStream out (outFile);

    if (! out.openedOk() || ! juce::PNGImageFormat().writeImageToStream (snapshot, out))
        return Fail ("cannot write \"" + outFile.getFullPathName() + "\"");

    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    // Before the framework connects to the display, and outliving its connection.
    const Corvane::Plexa::WindowManagerAtoms windowManagerAtoms;
    juce::ScopedJuceInitialiser_GUI gui;
    return Run (juce::StringArray (argv, argc));
}
