#pragma once

#include "ApplicationInterface.h"
#include "HexConverterComponent.h"

namespace Corvane::InterfaceBuilder
{

/** The "RGB to HEX" window; its close button asks the Application to delete it. */
class HexConverterWindow : public juce::DocumentWindow
{
public:
    explicit HexConverterWindow (ApplicationInterface* applicationInterface);
    ~HexConverterWindow() override;

    void closeButtonPressed() override;

    HexConverterComponent& GetComponent() noexcept   { return component; }

private:
    ApplicationInterface* applicationInterface;
    HexConverterComponent component;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HexConverterWindow)
};

} // namespace Corvane::InterfaceBuilder
