// The main panel brought up to date from the model and the two speakers' settings.

#include "Calyra_MainController.h"

#include "Calyra_AppStateIds.h"
#include "Calyra_EQGraph.h"
#include "Calyra_EqualizerCurves.h"

#include <DDBGLogger/DDBGLogger.h>

#include <cmath>
#include <optional>
#include <variant>

namespace Corvane::Products::Calyra::Controllers
{

namespace
{
    using SideSettings = std::variant<std::monostate, HW::CadrinFamily::Settings, HW::GavetFamily::Settings,
                                      HW::DolvekFamily::Settings>;

    /** The speaker of one side with what the panel shows of it. */
    struct SideSpeaker
    {
        // The side's current speaker, as GetSideDevice reports it.
        HW::DeviceInfo device;
        // Holds std::monostate until WithFamily finds a family for the device code and fills in
        // that family's current settings.
        SideSettings settings;
        const juce::Identifier* property = nullptr;
        // Defaults to "L"; RefreshView changes it only for the right-hand entry. Widget IDs are
        // built by appending it.
        const char* letter = "L";

        // Index 0 is std::monostate, so this is true only once a family's settings were stored.
        bool HasFamily() const noexcept   { return settings.index() != 0; }

        template <typename Function>
        void Visit (Function&& f) const
        {
            // f is not called for monostate, so a caller's variable keeps its default when the
            // side has no family.
            std::visit ([&] (const auto& s)
            {
                if constexpr (! std::is_same_v<std::decay_t<decltype (s)>, std::monostate>)
                    f (s);
            }, settings);
        }
    };

    /** A calibration asset's count as the number of values it holds: a count past the record is
        a speaker's fault and must not make the curves read past it. */
    int ValueCount (std::uint32_t count)
    {
        // For example, a count of kMaxBins + 1 is logged and clamped to kMaxBins.
        constexpr std::uint32_t capacity = SmoothedCurveBase::kMaxBins;

        if (count <= capacity)
            return static_cast<int> (count);

        DDBG ("ERROR: calibration data count " + juce::String (count) + " clamped to " + juce::String (capacity));
        return static_cast<int> (capacity);
    }

    void SetEnabled (juce::Component* component, bool enabled)
    {
        if (component != nullptr)
            component->setEnabled (enabled);
    }

    void SetVisible (juce::Component* component, bool visible)
    {
        if (component != nullptr)
            component->setVisible (visible);
    }
}

// Settings are read once for both sides, then each group of widgets is updated from that snapshot;
// a widget that is missing, or not of the type a step expects, is skipped.
void Main::RefreshView()
{
    DDBG ("Refreshing MainView");

    auto* appState = dynamic_cast<Models::AppState*> (GetModel());

    SideSpeaker sides[2];
    sides[0].property = &AppStateIds::CurrentDeviceL;
    sides[1].property = &AppStateIds::CurrentDeviceR;
    sides[1].letter = "R";

    for (auto& side : sides)
    {
        side.device = GetSideDevice (*side.property);
        // If the code names no known family, the lambda is not called and settings stay monostate.
        HW::WithFamily (side.device.deviceCode, [&] (auto family)
        {
            side.settings = deviceManager->GetCurrentSettings<decltype (family)> (side.device);
        });
    }

    auto& left = sides[0];
    auto& right = sides[1];

    // Speaker buttons.
    UpdateSpeakerSelectionButton (dynamic_cast<Plexa::LambdaButton*> (FindWidget ("ComboButtonL")), AppStateIds::CurrentDeviceL);
    UpdateSpeakerSelectionButton (dynamic_cast<Plexa::LambdaButton*> (FindWidget ("ComboButtonR")), AppStateIds::CurrentDeviceR);

    // Voice: the reference speaker is the left one when there is one, else the right one.
    auto* voiceButton = FindWidget ("ComboButtonVoice");

    // With no speaker on either side, the voice text gets 0 and the empty left device. The curve
    // only receives a voice if the left entry still got settings.
    if (! left.device.IsValid() && ! right.device.IsValid())
    {
        SetVoiceButtonText (voiceButton, 0, left.device);

        if (voiceCurve != nullptr)
        {
            left.Visit ([&] (const auto& s)
            {
                voiceCurve->SetDeviceCode (left.device.deviceCode);
                voiceCurve->SetVoice (s.active_voice);
            });
            voiceCurve->Update();
        }
    }
    else
    {
        // The left speaker is the reference when it is valid; otherwise the right one is. The
        // voice stays 0 if the reference has no family.
        const auto& reference = left.device.IsValid() ? left : right;
        const auto voice = [&]
        {
            int v = 0;
            reference.Visit ([&] (const auto& s) { v = s.active_voice; });
            return v;
        }();

        SetVoiceButtonText (voiceButton, voice, reference.device);

        if (voiceCurve != nullptr)
        {
            voiceCurve->SetDeviceCode (reference.device.deviceCode);
            voiceCurve->SetVoice (voice);
            voiceCurve->Update();
        }

        for (auto* curve : { afterCurveL, afterCurveR })
            if (curve != nullptr)
                curve->Update();

        // Remote buttons are updated only when the reference has a family's settings to pass.
        reference.Visit ([&] (const auto& s) { UpdateRemoteButtons (reference.device, &s); });
    }

    // Room correction on/off.
    for (const auto& side : sides)
    {
        auto calibrated = false;
        // A side counts as calibrated only when active_preset is 1; a side without a family shows
        // off.
        side.Visit ([&] (const auto& s) { calibrated = s.active_preset == 1; });

        if (auto* button = dynamic_cast<juce::Button*> (FindWidget (juce::String ("CalibOnOffButton") + side.letter)))
            button->setToggleState (calibrated, juce::dontSendNotification);
    }

    // Measured curves and the before/after buttons of each side.
    for (int i = 0; i < 2; ++i)
    {
        const auto& side = sides[i];
        auto* response = i == 0 ? responseCurveL : responseCurveR;
        auto* after = i == 0 ? afterCurveL : afterCurveR;
        // The graph's curve IDs are 1 and 2 for the left and right responses, and 3 and 4 for the
        // left and right after curves.
        const int responseId = i == 0 ? 1 : 2;
        const int afterId = i == 0 ? 3 : 4;

        const float* spectrum = nullptr;
        const float* correction = nullptr;
        int count = 0;

        if (appState != nullptr && side.device.IsValid())
        {
            HW::WithFamily (side.device.deviceCode, [&] (auto family)
            {
                using Family = decltype (family);
                const auto* first = appState->GetCalibrationAsset1<Family> (side.device);
                const auto* second = appState->GetCalibrationAsset2<Family> (side.device);

                // Data is used only when both assets exist. The count comes from the first asset's
                // value32, clamped by ValueCount.
                if (first != nullptr && second != nullptr)
                {
                    spectrum = first->values.data();
                    correction = second->values.data();
                    count = ValueCount (first->value32);
                }
            });
        }

        const auto hasData = spectrum != nullptr;

        if (response != nullptr && after != nullptr)
        {
            // SetData is called even without data, with null pointers and a count of 0; Update is
            // called only when there is data.
            response->SetData (spectrum, count, 48000.0f);
            after->SetData (spectrum, count, 48000.0f, correction);

            if (hasData)
            {
                response->Update();
                after->Update();
            }
        }

        if (eqGraph != nullptr)
        {
            eqGraph->SetCurveEnabled (responseId, hasData);
            eqGraph->SetCurveEnabled (afterId, hasData);
        }

        for (const auto* prefix : { "BeforeButton", "AfterButton" })
        {
            // The IDs come out as BeforeButton1, AfterButton1, BeforeButton2 and AfterButton2.
            // Without data a button is disabled and unticked, which also overrides
            // CalibrationReported's toggling.
            if (auto* button = dynamic_cast<juce::Button*> (FindWidget (prefix + juce::String (i + 1))))
            {
                button->setEnabled (hasData);

                if (! hasData)
                    button->setToggleState (false, juce::dontSendNotification);
            }
        }
    }

    // Runs after the buttons' enabled and toggle states have been set for both sides.
    UpdateBeforeAfterCurves();

    // Widgets that need a speaker on a side.
    if (auto* mainView = GetView())
    {
        for (auto* child : mainView->getChildren())
        {
            const auto& properties = child->getProperties();

            // The properties are checked in this order and only the first one found applies to a
            // child.
            if (properties.contains ("disableOnNotSelectedLR"))
                child->setEnabled (left.device.IsValid() || right.device.IsValid());
            else if (properties.contains ("disableOnNotSelectedL"))
                child->setEnabled (left.device.IsValid());
            else if (properties.contains ("disableOnNotSelectedR"))
                child->setEnabled (right.device.IsValid());
        }
    }

    // The link, shown as wanted only while there is a pair to link.
    if (auto* link = dynamic_cast<juce::Button*> (FindWidget ("LinkButton")))
    {
        const auto pair = left.device.IsValid() && right.device.IsValid();
        // The model keeps the wish even while a speaker is missing, so the button comes back on
        // once the pair is complete again.
        const auto wanted = GetModel() != nullptr && static_cast<bool> (GetModel()->GetProperty (AppStateIds::WantLinkButtonOn, false));
        link->setEnabled (pair);
        link->setToggleState (pair && wanted, juce::dontSendNotification);
    }

    RefreshContourPresets (left.device, right.device);

    // Auto standby: only the Cadrin speakers have it. Each side's standby widgets follow that
    // side's own speaker: greyed for a speaker without auto standby, enabled again once the side
    // holds another (the labels carry no speaker condition that would do it).
    for (const auto& side : sides)
    {
        const juce::String l (side.letter);
        auto* slider = dynamic_cast<juce::Slider*> (FindWidget ("StandbySlider" + l));
        auto* offLabel = FindWidget ("StandbySlider" + l + "OFFLabel");
        // True only for a speaker with a known family other than Cadrin; an empty side has no
        // family, so its labels stay enabled.
        const auto withoutStandby = side.HasFamily() && ! HW::CadrinFamily::Owns (side.device.deviceCode);

        for (const auto& id : { "StandbyLabel" + l, "StandbyTimer" + l + "Lowerbound", "StandbyTimer" + l + "Upperbound",
                                "StandbySlider" + l + "OFFLabel" })
            SetEnabled (FindWidget (id), ! withoutStandby);

        if (HW::CadrinFamily::Owns (side.device.deviceCode))
        {
            const auto& s = std::get<HW::CadrinFamily::Settings> (side.settings);
            const auto on = s.auto_standby_enable != 0;

            // When auto standby is off, the slider shows 0 and the OFF label is made visible.
            if (slider != nullptr)
                slider->setValue (on ? s.auto_standby_timeout_min : 0, juce::dontSendNotification);

            SetVisible (offLabel, ! on);
        }
        else if (withoutStandby)
        {
            // Disabled only for a known non-Cadrin family; a side with no family leaves the slider
            // as it was.
            SetEnabled (slider, false);
        }
    }

    // Input delay, and the locks that keep a side's slider still.
    for (const auto& side : sides)
    {
        auto* slider = dynamic_cast<juce::Slider*> (FindWidget (juce::String ("DelaySlider") + side.letter));

        side.Visit ([&] (const auto& s)
        {
            // A speaker's non-finite delay is not shown; the slider keeps what it had.
            if (slider != nullptr && std::isfinite (s.input_delay_ms))
                slider->setValue (s.input_delay_ms, juce::dontSendNotification);
        });

        // The lock property is picked by the first character of the side's letter.
        const auto& lockProperty = side.letter[0] == 'L' ? AppStateIds::WantDelayLockL : AppStateIds::WantDelayLockR;

        if (auto* lock = dynamic_cast<juce::Button*> (FindWidget (juce::String ("DelayLockButton") + side.letter)))
        {
            const auto locked = GetModel() != nullptr && static_cast<bool> (GetModel()->GetProperty (lockProperty, false));
            lock->setToggleState (locked, juce::dontSendNotification);

            // A locked slider takes no clicks, on itself or on its children.
            if (slider != nullptr)
                slider->setInterceptsMouseClicks (! locked, ! locked);
        }
    }

    for (const auto* id : { "SpeakerImageL", "SpeakerImageR" })
        if (auto* picture = FindWidget (id))
            picture->repaint();

    for (const auto& side : sides)
    {
        if (auto* label = dynamic_cast<juce::Label*> (FindWidget (juce::String ("ConnectedLabel") + side.letter)))
        {
            const auto connected = side.device.IsValid();
            label->setVisible (connected);
            // A side with no speaker gets a hidden label with empty text.
            label->setText (connected ? "Connected" : "", juce::dontSendNotification);
        }
    }

    // The settings info is shown or hidden to match the debug button's toggle.
    if (auto* debug = dynamic_cast<juce::TextButton*> (FindWidget ("DebugButton")))
        ShowSettingsInfo (debug->getToggleState());
}

//==============================================================================
void Main::RefreshContourPresets (const HW::DeviceInfo& left, const HW::DeviceInfo& right)
{
    auto* comboL = dynamic_cast<juce::ComboBox*> (FindWidget ("ContourComboL"));
    auto* comboR = dynamic_cast<juce::ComboBox*> (FindWidget ("ContourComboR"));

    // One table for the pair, chosen by the pair's family.
    std::vector<ContourPreset> table;
    // Used only further down, to test through Owns whether each speaker belongs to the table's
    // family.
    std::int32_t tableFamilyCode = 0;

    // If WithPairFamily calls nothing, the table stays empty and the code stays 0.
    HW::WithPairFamily (left.deviceCode, right.deviceCode, [&] (auto family)
    {
        using Family = decltype (family);

        if constexpr (std::is_same_v<Family, HW::CadrinFamily>)
        {
            table = GetCadrinContourPresets();
            tableFamilyCode = 137;
        }
        else if constexpr (std::is_same_v<Family, HW::GavetFamily>)
        {
            table = GetGavetContourPresets();
            tableFamilyCode = 191;
        }
        else
        {
            table = GetDolvekContourPresets();
            tableFamilyCode = 182;
        }
    });

    // Both boxes are emptied first, so a box whose side has no valid speaker is left empty.
    for (auto* combo : { comboL, comboR })
        if (combo != nullptr)
            combo->clear (juce::dontSendNotification);

    const std::pair<juce::ComboBox*, const HW::DeviceInfo*> sides[] { { comboL, &left }, { comboR, &right } };

    for (const auto& [combo, device] : sides)
    {
        if (combo == nullptr || ! device->IsValid())
            continue;

        auto matched = false;

        HW::WithFamily (device->deviceCode, [&, box = combo, speaker = device] (auto family)
        {
            using Family = decltype (family);

            // A speaker of another family than the table's gets an empty list.
            if (! Family::Owns (tableFamilyCode))
                return;

            const auto settings = deviceManager->GetCurrentSettings<Family> (*speaker);

            for (size_t row = 0; row < table.size(); ++row)
            {
                // Item IDs are the row plus 1, since JUCE does not allow 0 as an item ID. If
                // several rows match, the last one ends up selected.
                box->addItem (table[row].name, static_cast<int> (row) + 1);

                if (PresetMatchesSettings (table[row], settings))
                {
                    box->setSelectedId (static_cast<int> (row) + 1, juce::dontSendNotification);
                    matched = true;
                }
            }
        });

        // With no matching row, including a family mismatch that leaves the list empty, the box
        // shows "Custom".
        if (! matched)
            combo->setText ("Custom", juce::dontSendNotification);

        // The tooltip repeats the text shown, whether it is a preset name or "Custom".
        combo->setTooltip (combo->getText());
    }
}

} // namespace Corvane::Products::Calyra::Controllers
