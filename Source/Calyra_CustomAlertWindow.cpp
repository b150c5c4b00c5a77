/*
 * Builds the alert notices shown in a dimmed modal window. A base component asks the shared data
 * for a panel builder over an XML layout, builds the panel, fills its labels and a painted
 * description, and lays out the buttons a subclass adds in equal columns over the panel's button
 * holder. Each notice subclass sets its texts and buttons in its own constructor, so the base
 * constructor has always built the panel before any setter runs. A look-and-feel draws the
 * buttons, and the window maps an alert type to one notice that it holds itself rather than
 * letting the window own it.
 */
#include "Calyra_CustomAlertWindow.h"

#include "Calyra_DialogWindows.h"
#include "Calyra_SharedData.h"

#include <DDBGLogger/DDBGLogger.h>
#include <LambdaComponent.h>

namespace Corvane::Products::Calyra::Windows
{

namespace
{
namespace AlertPanel
{
// The layout the builder loads; when no builder comes back, the component stays empty and every
// setter below only logs.
const char* const panelName = "CustomAlert.xml";
} // namespace AlertPanel
// 11 points, as every dialog's regular font; a height of 11 would draw it smaller.
juce::Font LoadFont()
{
    // The button look-and-feel and the description both take their font from here, so the two
    // always match.
    return DialogWindows::SharedFont ("Fonts/Roboto-Regular.ttf", 11.0f);
}
} // namespace

//==============================================================================
AlertLookAndFeel::AlertLookAndFeel()
    : font (LoadFont())
{
    // The button colour reaches drawButtonBackground as backgroundColour, so an unpressed button
    // fills with buttonColour; the on and off text colours match, so toggling never changes the
    // text colour.
    setColour (juce::TextButton::buttonColourId, juce::Colour (buttonColour));
    setColour (juce::TextButton::textColourOffId, juce::Colour (textColour));
    setColour (juce::TextButton::textColourOnId, juce::Colour (textColour));
}

void AlertLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                             bool /*highlighted*/, bool down)
{
    // The half-pixel inset keeps a 1-pixel stroke centred on the edge inside the bounds; the next
    // line clamps a button under one pixel to zero size instead of a negative one.
    auto area = button.getLocalBounds().toFloat().reduced (0.5f);
    area.setSize (juce::jmax (0.0f, area.getWidth()), juce::jmax (0.0f, area.getHeight()));

    // The highlight argument is ignored, so hovering never changes the fill; only a press swaps in
    // the darker colour.
    g.setColour (down ? juce::Colour (pressedFillColour) : backgroundColour);

    const auto left = button.isConnectedOnLeft(), right = button.isConnectedOnRight();
    const auto top = button.isConnectedOnTop(), bottom = button.isConnectedOnBottom();

    // A free-standing button gets the rounded fill alone, with no outline.
    if (! (left || right || top || bottom))
    {
        g.fillRoundedRectangle (area, 4.0f);
        return;
    }

    juce::Path path;
    // A corner stays rounded only when neither side meeting there is connected; a button connected
    // on its left keeps only its top-right and bottom-right corners rounded.
    path.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(), 4.0f, 4.0f,
                              ! (left || top), ! (right || top), ! (left || bottom), ! (right || bottom));
    g.fillPath (path);
    // Only connected buttons get this outline, taken from the combo-box outline colour of the
    // look-and-feel's scheme.
    g.setColour (button.findColour (juce::ComboBox::outlineColourId));
    g.strokePath (path, juce::PathStrokeType (1.0f));
}

void AlertLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool /*highlighted*/, bool down)
{
    g.setFont (font);
    // Pressed text uses the accent colour; otherwise the off colour is used even for a toggled-on
    // button.
    g.setColour (down ? juce::Colour (pressedTextColour) : button.findColour (juce::TextButton::textColourOffId));

    // The framework's own text-button indents.
    const auto yIndent = juce::jmin (4, button.proportionOfHeight (0.3f));
    // For a 200×40 button, yIndent is min(4, 12) = 4, cornerSize is 20 and each unconnected side's
    // corner term is 2 + 10 = 12, so each side indent is the smaller of 12 and the scaled font
    // height.
    const auto cornerSize = juce::jmin (button.getHeight(), button.getWidth()) / 2;
    // Caps the side indents at 60 percent of the font height, rounded to the nearest pixel.
    const auto fontHeight = juce::roundToInt (font.getHeight() * 0.6f);
    const auto leftIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2));
    const auto rightIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));
    const auto textWidth = button.getWidth() - leftIndent - rightIndent;

    // A button too narrow for both indents draws no text at all; otherwise the text is centred and
    // may wrap onto at most two lines.
    if (textWidth > 0)
        g.drawFittedText (button.getButtonText(), leftIndent, yIndent, textWidth, button.getHeight() - yIndent * 2,
                          juce::Justification::centred, 2, 0.0f);
}

//==============================================================================
CustomAlertComponent::CustomAlertComponent()
{
    // Without the shared instance the builder stays null, and the else branch below logs the
    // missing panel.
    if (auto* shared = SharedData::getInstance())
        builder = shared->CreatePanelBuilder (this, AlertPanel::panelName);

    if (builder != nullptr)
    {
        // Reached only when a builder exists, which needed the instance found above.
        builder->SetImageLoader (SharedData::getInstance()->GetImageLoader());
        // Creates the panel's children; every FindComponent lookup in the setters depends on this
        // having run.
        builder->Build();
    }
    else
    {
        DDBG (juce::String ("CustomAlertComponent: ERROR: no panel ") + AlertPanel::panelName);
    }

    // Child components without their own look-and-feel use this one, including the buttons that
    // subclasses add later.
    lookAndFeel = std::make_unique<AlertLookAndFeel>();
    setLookAndFeel (lookAndFeel.get());
    // Set before any subclass constructor runs, so SetDescription always captures this font.
    descriptionFont = LoadFont();
}

CustomAlertComponent::~CustomAlertComponent()
{
    // The buttons of the derived notice are gone already; the panel goes before the look-and-feel.
    buttons.clear();
    // Members are destroyed in reverse order of declaration, so lookAndFeel would go before
    // builder; releasing the panel and detaching the look-and-feel here reverses that.
    builder = nullptr;
    setLookAndFeel (nullptr);
}

// A missing builder and a missing label are handled alike: the text is dropped and the id is
// logged.
void CustomAlertComponent::SetLabelText (const juce::String& id, const juce::String& text)
{
    if (auto* label = builder != nullptr ? builder->FindComponentAs<juce::Label> (id) : nullptr)
        label->setText (text, juce::dontSendNotification);
    else
        DDBG ("CustomAlertComponent: ERROR: the panel has no label " + id);
}

// The ids name components in the XML layout.
void CustomAlertComponent::SetWindowTitle (const juce::String& text)   { SetLabelText ("WindowTitle", text); }
void CustomAlertComponent::SetTitle (const juce::String& text)         { SetLabelText ("Title", text); }

void CustomAlertComponent::SetDescription (const juce::String& text)
{
    // The description is drawn by the paint function of this holder, not by a label.
    auto* holder = builder != nullptr ? builder->FindComponentAs<Plexa::LambdaComponent> ("TextHolder") : nullptr;

    if (holder == nullptr)
    {
        DDBG ("CustomAlertComponent: ERROR: the panel has no TextHolder");
        return;
    }

    // Text and font are captured by value, so the paint function does not read this component's
    // fields; each call replaces the previous function.
    holder->SetPaintFunction ([text, font = descriptionFont] (Plexa::LambdaComponent* self, juce::Graphics& g)
    {
        juce::AttributedString attributed;
        attributed.append (text, font, juce::Colour (descriptionColour));
        attributed.setJustification (juce::Justification::centredTop);
        attributed.setWordWrap (juce::AttributedString::byWord);
        // The notices' texts begin with two newlines, which push the centred-top block two lines
        // down inside the holder.
        attributed.draw (g, self->getLocalBounds().toFloat());
    });
    // Replacing the paint function does not redraw by itself, so the new text is shown through
    // this repaint.
    holder->repaint();
}

void CustomAlertComponent::resized()
{
    // With no buttons there is nothing to place, and the division by buttons.size() below never
    // runs.
    if (buttons.isEmpty())
        return;

    auto* holder = builder != nullptr ? builder->FindComponent ("ButtonsHolder") : nullptr;

    if (holder == nullptr)
        return;

    // The holder may sit deeper in the panel; its bounds are converted from its parent's
    // coordinates into this component's, where the buttons live.
    const auto area = getLocalArea (holder->getParentComponent(), holder->getBounds());
    // Integer columns: a 900-wide holder with three buttons gives 300 each, so the 200-wide
    // buttons start at x + 50, x + 350 and x + 650, each vertically centred; a column narrower
    // than 200 makes neighbours overlap.
    const auto column = area.getWidth() / buttons.size();

    for (int i = 0; i < buttons.size(); ++i)
        buttons[i]->setBounds (area.getX() + i * column + column / 2 - buttonWidth / 2,
                               area.getY() + area.getHeight() / 2 - buttonHeight / 2,
                               buttonWidth, buttonHeight);
}

// The button stays owned by the caller, here always a member of the subclass; this component keeps
// only its pointer.
void CustomAlertComponent::AddButton (juce::Button& button, const juce::String& componentId)
{
    button.setComponentID (componentId);
    buttons.add (&button);
    addAndMakeVisible (button);
    // Re-lays every button, so the order of AddButton calls is the order of the columns from left
    // to right.
    resized();
}

void CustomAlertComponent::ShowCloseButton()
{
    // A notice that never calls this leaves the close button as the layout defines it.
    if (auto* close = builder != nullptr ? builder->FindComponent ("CloseButton") : nullptr)
        close->setVisible (true);
    else
        DDBG ("CustomAlertComponent: ERROR: the panel has no CloseButton");
}

//==============================================================================
FwUpdateAlertComponent::FwUpdateAlertComponent()
{
    // No buttons, so resized returns at once for this notice.
    SetWindowTitle ("FIRMWARE UPDATE");
    SetTitle ("Firmware Update Needed");
    SetDescription ("\n\nSpeaker firmware needs to be updated.\n"
                    "Please use the speaker selection menu in order to connect the speakers\n"
                    "and proceed with the firmware updating process.");
    ShowCloseButton();
}

LinkMisaligmentComponent::LinkMisaligmentComponent()
{
    SetWindowTitle ("CONTROLS MISALIGNEMENT");
    SetTitle ("Controls Misalignment");
    SetDescription ("\n\nSome controls are misaligned.\n"
                    "Please choose whether you want to copy the left speaker controls to the right one or vice versa.\n"
                    "Should you decide not to proceed, the controls will remain misaligned.");
    // Three columns: left, middle and right, in this call order.
    AddButton (leftToRight, "CopyLeftToRight");
    AddButton (turnOffLink, "TurnOffLink");
    AddButton (rightToLeft, "CopyRightToLeft");
    ShowCloseButton();
}

ControlsMisaligmentComponent::ControlsMisaligmentComponent()
{
    SetWindowTitle ("CONTROLS MISALIGNEMENT");
    SetTitle ("Controls Misalignment");
    SetDescription ("\n\nVoice settings or Remote Control functions assignments are misaligned.\n"
                    "Please choose whether you want to copy the left speaker controls to the right one or vice versa.");
    // Two columns, each button centred in its half.
    AddButton (leftToRight, "CopyLeftToRight");
    AddButton (rightToLeft, "CopyRightToLeft");
    ShowCloseButton();
}

FailureModeComponent::FailureModeComponent()
{
    SetWindowTitle ("FAILURE MODE");
    SetTitle ("Failure Mode Detected");
    SetDescription ("\n\nFailure mode was detected on one or both speakers.\n"
                    "Try turning the speaker off and on again.\n\n"
                    "If the problem persists, please contact technical support.");
    ShowCloseButton();
}

SwUpdateComponent::SwUpdateComponent()
{
    SetWindowTitle ("SOFTWARE UPDATE");
    SetTitle ("Software Update Needed");
    SetDescription ("\n\nThe version of CALYRA software is outdated.\n"
                    "Please click the button below to open the Corvane Product Manager and update the software.");
    // A single column, so the button is centred in the holder.
    AddButton (productManager, "ProductManager");
    ShowCloseButton();
}

//==============================================================================
namespace
{
// Maps each alert type to its notice; NoAlert and any other value give null, leaving the window
// without content.
std::unique_ptr<CustomAlertComponent> CreateContent (AlertType type)
{
    switch (type)
    {
        case FirmwareUpdateNeeded:  return std::make_unique<FwUpdateAlertComponent>();
        case LinkMisalignment:      return std::make_unique<LinkMisaligmentComponent>();
        case ControlsMisalignment:  return std::make_unique<ControlsMisaligmentComponent>();
        case FailureMode:           return std::make_unique<FailureModeComponent>();
        case SoftwareUpdateNeeded:  return std::make_unique<SwUpdateComponent>();
        case NoAlert:
        default:                    return {};
    }
}
} // namespace

CustomAlertWindow::CustomAlertWindow (AlertType alertType)
    : Plexa::DimmedWindow ({}, juce::Colour (backgroundColour), 0),
      content (CreateContent (alertType)),
      type (alertType)
{
    // With no title bar, closing comes only through closeButtonPressed.
    setUsingNativeTitleBar (false);
    setTitleBarHeight (0);

    // Non-owned because the unique_ptr member keeps ownership; the true argument makes the window
    // follow the content's size, which the centring below then uses.
    if (content != nullptr)
        setContentNonOwned (content.get(), true);

    // The user cannot resize the window; the limits only bound sizes set in code.
    setResizable (false, false);
    centreWithSize (getWidth(), getHeight());
    setResizeLimits (10, 10, 1000, 1000);
}

CustomAlertWindow::~CustomAlertWindow()
{
    // The window lets go of the content before the unique_ptr deletes it, so it never holds a
    // pointer to a deleted component.
    clearContentComponent();
    content = nullptr;
}

void CustomAlertWindow::closeButtonPressed()
{
    // Closing is left to the modal helper; the window is not deleted here.
    Plexa::ModalWindow::CloseModal (this);
}

} // namespace Corvane::Products::Calyra::Windows
