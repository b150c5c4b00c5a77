#pragma once

#include "Calyra_ControllerBase.h"

#include <functional>

namespace Corvane::Products::Calyra::Controllers
{

/**
    The strip across the top of the main window ("TopBarPanel.xml"). The main controller shows the
    alert and gives it its action, and enables the settings and mini-view buttons; it also attaches
    itself to this panel to hear those buttons. Ctrl-clicking the logo offers the support-log export.
*/
class TopBar : public Base
{
public:
    TopBar();
    ~TopBar() override;

    void InitView() override;
    void RefreshView() override;

    void SetAlertAction (std::function<void()> action);
    void SetAlertVisible (bool shouldBeVisible);
    void SetSettingsButtonEnabled (bool shouldBeEnabled);
    void SetMiniViewButtonEnabled (bool shouldBeEnabled);

    /** Shows the logo's menu and returns the chosen item id (0 when dismissed). Tests replace it. */
    std::function<int (juce::PopupMenu&)> showMenu;

protected:
    void WidgetValueChanged (juce::Identifier widgetId, juce::Component* component, juce::var newValue) override;

private:
    juce::Component* Find (const char* id) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TopBar)
};

} // namespace Corvane::Products::Calyra::Controllers
