// Ends the framework while probe windows are open (one of them closed by its user) and reports
// whether the windows went with the framework, before it was gone.

#include "Plotter.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <thread>
#include <vector>

using namespace Corvane::Plexa::Plotter;

int main()
{
    std::vector<juce::Component::SafePointer<ProbeWindow>> windows;

    {
        juce::ScopedJuceInitialiser_GUI framework;

        std::thread worker ([]
        {
            for (const auto* name : { "shutdown a", "shutdown b" })
            {
                ScopedProbe probe (name, { { "signal", { 1.0f, 2.0f, 3.0f }, 0.0f, 4.0f, 0xff00ff00 } }, 64);
            }
        });
        worker.join();

        const auto deadline = juce::Time::getMillisecondCounter() + 20000;

        while (FindProbeWindow ("shutdown a") == nullptr || FindProbeWindow ("shutdown b") == nullptr)
        {
            if (juce::Time::getMillisecondCounter() > deadline)
            {
                std::cout << "the probe windows never appeared" << std::endl;
                return 2;
            }

            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }

        windows.emplace_back (FindProbeWindow ("shutdown a"));
        windows.emplace_back (FindProbeWindow ("shutdown b"));
        windows.back()->closeButtonPressed();

        // A batch still in flight when the framework ends is simply not delivered.
        ScopedProbe late ("shutdown a", { { "signal", { 4.0f }, 0.0f, 4.0f, 0xff00ff00 } }, 64);
    }

    for (const auto& window : windows)
    {
        if (window != nullptr)
        {
            std::cout << "a probe window outlived the framework" << std::endl;
            return 1;
        }
    }

    std::cout << "windows deleted with the framework" << std::endl;
    return 0;
}
