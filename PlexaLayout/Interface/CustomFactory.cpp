#include "CustomFactory.h"

namespace Corvane::PlexaLayout::Interface
{

namespace
{
// Deleted at exit with whatever factory is installed then.
std::unique_ptr<CustomFactory>& Holder()
{
    static std::unique_ptr<CustomFactory> factory;
    return factory;
}
} // namespace

void SetCustomFactory (std::unique_ptr<CustomFactory> factory)
{
    // The new one is in place before the old one goes, so the old one's destructor never sees
    // itself installed.
    auto previous = std::move (Holder());
    Holder() = std::move (factory);
    previous.reset();
}

CustomFactory* GetCustomFactory()
{
    return Holder().get();
}

juce::Array<juce::Identifier> GetModifierTypes (const juce::ValueTree& widgetNode)
{
    if (auto* factory = GetCustomFactory())
        return factory->GetModifierTypes (widgetNode);

    return {};
}

} // namespace Corvane::PlexaLayout::Interface
