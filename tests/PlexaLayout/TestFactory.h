/*
 * Every hook of TestFactory answers null or an empty list unless its case matches, leaving the
 * rest to the built-in tables. ScopedTestFactory hands a fresh TestFactory to SetCustomFactory and
 * keeps a plain pointer, through which a test sets libraries or takeOverLabels and reads
 * wrapperRequests, lastModifier and modifierDestructions. Destructions are counted in shared ints,
 * so the counts can still be read after the objects counted, or the factory itself, are gone. The
 * modifier types offered in GetModifierTypes are the same ones CreateModifier turns into a
 * FillPainter.
 */
#pragma once

// A small layout factory that plays the application's part in the tests: it offers the painter
// modifier types of the lambda widgets, makes a recording modifier for "TestPainter" nodes, can
// take over "Label" nodes, and counts what it is asked.

#include "Interface/Builder.h"
#include "Interface/CustomFactory.h"
#include "Identifiers.h"
#include "Modifiers/Base.h"
#include "PropertyComponents/Checkbox.h"
#include "Wrappers/Base.h"
#include "LambdaButton.h"
#include "LambdaComponent.h"
#include "LambdaSlider.h"

#include <gtest/gtest.h>

#include <memory>

namespace calyra::testing
{

/** Remembers its widget and every attribute change of its node. */
class RecordingModifier : public Corvane::PlexaLayout::Modifiers::Base
{
public:
    // The shared counter is kept so the count is still there after this modifier is destroyed.
    RecordingModifier (juce::ValueTree modifierNode, Corvane::PlexaLayout::ResourceManager* resourceManagerToUse,
                       std::shared_ptr<int> widgetsAliveAtDestruction)
        : Base (std::move (modifierNode), resourceManagerToUse), aliveAtDestruction (std::move (widgetsAliveAtDestruction))
    {
        // "Colour" defaults to ff00ff00 when the node does not set it.
        SetDefaultProperty ("Colour", "ff00ff00");
    }

    ~RecordingModifier() override
    {
        // A SafePointer goes null once its component is deleted, so this counts destructions that
        // happen while the widget still exists.
        if (aliveAtDestruction != nullptr)
            *aliveAtDestruction += widget != nullptr ? 1 : 0;
    }

    void SetWidget (juce::Component* component) override
    {
        // The widget is stored first, so the properties applied next have it at hand.
        widget = component;
        ApplyAllProperties();
    }

    void valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& name) override
    {
        // Changes on other trees are skipped; each entry holds the value after the change, e.g.
        // "Colour=ff112233".
        if (changed == node)
            changes.add (name.toString() + "=" + node[name].toString());
    }

    juce::Component::SafePointer<juce::Component> widget;
    juce::StringArray changes;

private:
    std::shared_ptr<int> aliveAtDestruction;
};

/** Plays an application painter: fills its lambda widget with its "Colour". */
class FillPainter : public Corvane::PlexaLayout::Modifiers::Base
{
public:
    FillPainter (juce::ValueTree modifierNode, Corvane::PlexaLayout::ResourceManager* resourceManagerToUse)
        : Base (std::move (modifierNode), resourceManagerToUse)
    {
        SetDefaultProperty ("Colour", "ff2080ff");
    }

    void SetWidget (juce::Component* component) override
    {
        // The colour is read once, when the widget is set; the empty valueTreePropertyChanged
        // below means later changes are not picked up.
        const auto colour = juce::Colour::fromString (node["Colour"].toString());
        auto fill = [colour] (auto*, juce::Graphics& g) { g.fillAll (colour); };

        // Only the three lambda widget types are painted; any other component is left as it is.
        if (auto* lambda = dynamic_cast<Corvane::Plexa::LambdaComponent*> (component))
            lambda->SetPaintFunction (fill);
        else if (auto* button = dynamic_cast<Corvane::Plexa::LambdaButton*> (component))
            button->SetPaintFunction (fill);
        else if (auto* slider = dynamic_cast<Corvane::Plexa::LambdaSlider*> (component))
            slider->SetPaintFunction (fill);
    }

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override {}
};

/** A stand-in wrapper for "Label" nodes, to show the factory is asked before the built-in table. */
class FactoryLabelWrapper : public Corvane::PlexaLayout::Wrappers::Base
{
public:
    FactoryLabelWrapper (juce::ValueTree widgetNode, Corvane::PlexaLayout::ResourceManager* resourceManagerToUse)
        : Base (std::move (widgetNode), resourceManagerToUse)
    {
        // Applies the node's properties as soon as the wrapper exists.
        ApplyAllProperties();
    }

    // The wrapper owns the component it hands out.
    juce::Component* GetComponent() override   { return &component; }

    juce::Component component;
};

class TestFactory : public Corvane::PlexaLayout::Interface::CustomFactory
{
public:
    // With no counter given, destruction is simply not counted.
    explicit TestFactory (std::shared_ptr<int> deletions = {}) : deleted (std::move (deletions)) {}
    ~TestFactory() override
    {
        if (deleted != nullptr)
            ++*deleted;
    }

    // Starts empty, which adds no library to the list.
    juce::Array<juce::Identifier> GetLibraryNames() override   { return libraries; }

    juce::Array<juce::Identifier> GetWidgetTypes (const juce::Identifier& library) override
    {
        // Only the "Test" library has widget types; every other library gets an empty list.
        if (library == juce::Identifier ("Test"))
            return { "TestWidget" };

        return {};
    }

    juce::Array<juce::Identifier> GetModifierTypes (const juce::ValueTree& widgetNode) override
    {
        namespace Ids = Corvane::PlexaLayout::Identifiers;

        if (widgetNode.getType() == Ids::PlexaLambdaComponent)
            return { "LambdaComponentPainter" };

        if (widgetNode.getType() == Ids::PlexaLambdaSlider)
            return { "LambdaSliderPainter" };

        if (widgetNode.getType() == Ids::PlexaLambdaButton)
            return { "LambdaButtonGlowPainter", "LambdaButtonTextPainter", "LambdaButtonSVGPainter",
                     "LambdaButtonNextBack" };

        return {};
    }

    Corvane::PlexaLayout::Wrappers::Base* CreateWrapper (const juce::ValueTree& widgetNode,
                                                         Corvane::PlexaLayout::ResourceManager* resourceManager) override
    {
        // Counted before the check, so declined requests count too.
        ++wrapperRequests;

        // Off by default, so Label nodes keep the built-in wrapper unless a test turns this on.
        if (takeOverLabels && widgetNode.getType() == Corvane::PlexaLayout::Identifiers::Label)
            return new FactoryLabelWrapper (widgetNode, resourceManager);

        return nullptr;
    }

    Corvane::PlexaLayout::Modifiers::Base* CreateModifier (const juce::ValueTree& modifierNode,
                                                           Corvane::PlexaLayout::ResourceManager* resourceManager) override
    {
        if (modifierNode.getType() == juce::Identifier ("TestPainter"))
        {
            // Every RecordingModifier gets the same destruction counter; lastModifier is a plain
            // pointer for tests to look at, and the factory never deletes it.
            auto* modifier = new RecordingModifier (modifierNode, resourceManager, modifierDestructions);
            lastModifier = modifier;
            return modifier;
        }

        // The painter types the factory offers for the lambda widgets.
        static const juce::StringArray painters { "LambdaComponentPainter", "LambdaSliderPainter",
                                                  "LambdaButtonGlowPainter", "LambdaButtonTextPainter",
                                                  "LambdaButtonSVGPainter", "LambdaButtonNextBack" };

        if (painters.contains (modifierNode.getType().toString()))
            return new FillPainter (modifierNode, resourceManager);

        return nullptr;
    }

    Corvane::PlexaLayout::PropertyComponents::Base* CreateWrapperPropertyComponent (juce::ValueTree,
                                                                                    const juce::Identifier&) override
    {
        // No wrapper property gets a row from the factory.
        return nullptr;
    }

    Corvane::PlexaLayout::PropertyComponents::Base* CreatePropertyComponent (juce::ValueTree node,
                                                                             const juce::Identifier& name) override
    {
        // Any attribute of a TestPainter node gets a Checkbox row.
        if (node.getType() == juce::Identifier ("TestPainter"))
            return new Corvane::PlexaLayout::PropertyComponents::Checkbox (node, name, {});

        return nullptr;
    }

    int wrapperRequests = 0;
    bool takeOverLabels = false;
    juce::Array<juce::Identifier> libraries;
    RecordingModifier* lastModifier = nullptr;
    // Each factory makes its own counter, starting at 0.
    std::shared_ptr<int> modifierDestructions = std::make_shared<int> (0);

private:
    std::shared_ptr<int> deleted;
};

/** Installs a fresh test factory for one test and removes it afterwards. */
class ScopedTestFactory
{
public:
    ScopedTestFactory()
    {
        auto owned = std::make_unique<TestFactory>();
        // The pointer is taken before the owner is moved into SetCustomFactory.
        factory = owned.get();
        Corvane::PlexaLayout::Interface::SetCustomFactory (std::move (owned));
    }

    // Passing null removes the installed factory.
    ~ScopedTestFactory()   { Corvane::PlexaLayout::Interface::SetCustomFactory (nullptr); }

    // The pointer stays usable while this object installs the factory.
    TestFactory* operator->() const noexcept   { return factory; }
    TestFactory& operator*() const noexcept    { return *factory; }

private:
    TestFactory* factory;
};

/** Reads a fixture document into a tree. */
inline juce::ValueTree LoadFixture (const juce::String& name)
{
    const auto file = juce::File (CALYRA_LAYOUT_FIXTURES).getChildFile (name);
    const auto text = file.loadFileAsString();
    // A non-fatal check, so a missing or empty fixture is reported with its path and parsing still
    // runs.
    EXPECT_TRUE (text.isNotEmpty()) << file.getFullPathName();
    return Corvane::PlexaLayout::Interface::Builder::ParseDocument (text, name);
}

} // namespace calyra::testing
