#include "Calyra_MainController.h"

#include <DDBGLogger/DDBGLogger.h>

namespace Corvane::Products::Calyra::Controllers
{

void Main::ShowMenuTree (juce::Component* target, const PopupMenuRecord& root, const std::function<void (int)>& callback)
{
    if (pickMenuItem != nullptr)
    {
        const auto chosen = pickMenuItem (target, root);

        if (callback != nullptr)
            callback (chosen);

        return;
    }

    Controllers::ShowMenuTree (target, root, callback);
}

void Main::ShowSpeakerSelectionPopupMenu (Plexa::LambdaButton*, juce::Identifier)   {}
void Main::ApplySpeakerSelection (juce::Identifier, int)                            {}
void Main::ShowVoiceSelectionPopupMenu (Plexa::LambdaButton*)                       {}
void Main::ChangeActiveVoice (int)                                                  {}
void Main::UpdateSpeakerSelectionButton (Plexa::LambdaButton*, juce::Identifier)    {}

juce::String Main::GetSpeakerNamePrefix (const HW::DeviceInfo&)    { return {}; }
juce::String Main::GetSpeakerDescription (const HW::DeviceInfo&)   { return {}; }

} // namespace Corvane::Products::Calyra::Controllers
