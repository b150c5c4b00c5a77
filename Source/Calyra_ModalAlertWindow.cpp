/*
 * Builds a one-button alert box from a panel description and shows it as a modal window.
 * ModalAlertComponent builds the panel, listens to its cancel and ok buttons, hides ok and centres
 * cancel with Return as its shortcut; ModalAlertWindow wraps it in a dimmed window with the
 * application's look. Show finds a modal window collector from the parent, creates the window,
 * sets title, description and button text, and shows it; a click on either button closes it
 * through closeButtonPressed and CloseModal.
 */
#include "Calyra_ModalAlertWindow.h"

#include "Calyra_LookAndFeel.h"
#include "Calyra_SharedData.h"

#include <DDBGLogger/DDBGLogger.h>
#include <ModalWindowCollector.h>

namespace Corvane::Products::Calyra::Windows
{

namespace
{
// Property of the button's text painter node that holds the text it draws.
const juce::Identifier textProperty ("Text");
} // namespace

//==============================================================================
ModalAlertComponent::ModalAlertComponent (const juce::String& panelName)
{
    if (auto* shared = SharedData::getInstance())
        builder = shared->CreatePanelBuilder (this, panelName);

    // Without a builder the component stays empty; later lookups through FindButton or a builder
    // check find nothing.
    if (builder == nullptr)
    {
        DDBG ("ModalAlertComponent: ERROR: no panel " + panelName);
        return;
    }

    builder->SetImageLoader (SharedData::getInstance()->GetImageLoader());
    builder->Build();

    // A missing button is logged, not fatal; the rest of the panel still works.
    for (const auto* id : { cancelButtonId, okButtonId })
    {
        if (auto* button = FindButton (id))
            button->addListener (this);
        else
            DDBG (juce::String ("ModalAlertComponent: ERROR: the panel has no button ") + id);
    }

    if (auto* cancel = FindButton (cancelButtonId))
    {
        cancel->setWantsKeyboardFocus (true);
        cancel->addShortcut (juce::KeyPress (juce::KeyPress::returnKey));
    }

    // A minimum horizontal scale of 1 keeps the label from squeezing long text to fit.
    if (auto* label = builder->FindComponentAs<juce::Label> (descriptionId))
        label->setMinimumHorizontalScale (1.0f);
    else
        DDBG (juce::String ("ModalAlertComponent: ERROR: the panel has no label ") + descriptionId);

    // LayoutButtons clears the shortcuts added above and gives Return back to cancel only, so ok
    // ends up with no shortcut.
    LayoutButtons();
}

ModalAlertComponent::~ModalAlertComponent()
{
    // Listeners are removed before the builder is released.
    for (const auto* id : { cancelButtonId, okButtonId })
        if (auto* button = FindButton (id))
            button->removeListener (this);

    builder = nullptr;
}

juce::Button* ModalAlertComponent::FindButton (const char* id) const
{
    return builder != nullptr ? builder->FindComponentAs<juce::Button> (id) : nullptr;
}

void ModalAlertComponent::LayoutButtons()
{
    auto* cancel = FindButton (cancelButtonId);
    auto* ok = FindButton (okButtonId);

    if (cancel != nullptr)
        cancel->clearShortcuts();

    if (ok != nullptr)
    {
        ok->clearShortcuts();
        // The ok button stays built but hidden, leaving cancel as the single button.
        ok->setVisible (false);
    }

    if (cancel != nullptr)
    {
        // Centres cancel horizontally and keeps its vertical position: a 400-wide component and a
        // 100-wide button put it at x 150.
        cancel->setTopLeftPosition (getWidth() / 2 - cancel->getWidth() / 2, cancel->getY());
        cancel->addShortcut (juce::KeyPress (juce::KeyPress::returnKey));
    }
}

void ModalAlertComponent::SetDescription (const juce::String& text)
{
    if (auto* label = builder != nullptr ? builder->FindComponentAs<juce::Label> (descriptionId) : nullptr)
    {
        label->setVisible (true);
        label->setText (text, juce::dontSendNotification);
    }
}

void ModalAlertComponent::SetButtonText (const juce::String& text)
{
    // The text lives in the cancel button's painter property tree, not the button itself; a
    // missing builder or painter only logs an error.
    auto node = builder != nullptr ? builder->GetProperty (cancelButtonId, textPainterType) : juce::ValueTree();

    if (! node.isValid())
    {
        DDBG ("ModalAlertComponent: ERROR: the button has no text painter");
        return;
    }

    node.setProperty (textProperty, text, nullptr);

    // Repainted so the painter draws the new text at once.
    if (auto* cancel = FindButton (cancelButtonId))
        cancel->repaint();
}

void ModalAlertComponent::buttonClicked (juce::Button* button)
{
    if (button == nullptr)
        return;

    const auto id = button->getComponentID();

    // Clicks from any other button are ignored.
    if (id != cancelButtonId && id != okButtonId)
        return;

    // Closing deletes this component: nothing of it is touched afterwards.
    if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
        window->closeButtonPressed();
}

//==============================================================================
ModalAlertWindow::ModalAlertWindow (const juce::String& panelName)
    : Plexa::DimmedWindow ({}, juce::Colour (backgroundColour), 0)
{
    setLookAndFeel (LookAndFeel::CalyraLookAndFeel::getInstance());
    content = std::make_unique<ModalAlertComponent> (panelName);

    setUsingNativeTitleBar (false);
    setTitleBarHeight (titleBarHeight);
    // The unique_ptr keeps ownership of the content; true sizes the window to the content, so the
    // next line centres at that size.
    setContentNonOwned (content.get(), true);
    setResizable (false, false);
    centreWithSize (getWidth(), getHeight());
    setResizeLimits (10, 10, 1000, 1000);
}

ModalAlertWindow::~ModalAlertWindow()
{
    setLookAndFeel (nullptr);
    // The content is detached from the window before the unique_ptr deletes it.
    clearContentComponent();
    content = nullptr;
}

void ModalAlertWindow::SetDescription (const juce::String& text)   { content->SetDescription (text); }
void ModalAlertWindow::SetButtonText (const juce::String& text)    { content->SetButtonText (text); }

void ModalAlertWindow::closeButtonPressed()
{
    Plexa::ModalWindow::CloseModal (this);
}

ModalAlertWindow* ModalAlertWindow::Show (juce::Component* parent, const juce::String& title,
                                          const juce::String& description)
{
    auto* collector = dynamic_cast<Plexa::ModalWindowCollector*> (parent);

    // Falls back to a collector among the parent's ancestors.
    if (collector == nullptr && parent != nullptr)
        collector = Plexa::ModalWindowCollector::FindInParents (parent);

    // Nobody could own or show the box: the message goes to the log instead of a leaked window.
    if (collector == nullptr)
    {
        DDBG ("ModalAlertWindow: ERROR: nowhere to show \"" + title + "\": " + description);
        return nullptr;
    }

    // Built from the ModalAlert.xml panel; description and button text are set before it is shown
    // modally over the parent.
    auto* window = new ModalAlertWindow ("ModalAlert.xml");
    window->setName (title);
    window->SetDescription (description);
    window->SetButtonText ("OK");
    window->ShowModal (parent);
    return window;
}

} // namespace Corvane::Products::Calyra::Windows
