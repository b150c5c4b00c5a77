/*
 * Empties preset records in place before use. The base part's texts are cleared first, then each
 * slot's texts and small integers. Floats, the 16-byte blocks and the large word arrays keep
 * whatever they held.
 */
#include "PresetRecords.h"

namespace corvane::shared
{

void ClearPresetBaseData (PresetBaseData& data) noexcept
{
    data.text.Clear();

    auto& texts = data.texts;

    // One braced list can hold these eleven pointers only because they all point to FixedText<33>.
    // text_2 is FixedText<11> and text_13 is FixedText<65>, which are other types, so they are
    // cleared on their own below.
    for (auto* text : { &texts.text_1, &texts.text_3, &texts.text_4, &texts.text_5, &texts.text_6, &texts.text_7,
                        &texts.text_8, &texts.text_9, &texts.text_10, &texts.text_11, &texts.text_12 })
        text->Clear();

    texts.text_2.Clear();
    texts.text_13.Clear();
}

namespace
{
    void ClearPresetSlot (PresetSlot& slot) noexcept
    {
        slot.text.Clear();
        slot.value_3 = 0;

        auto& info = slot.info;
        info.value_1 = 0;
        info.value_2 = false;
        info.value_3 = 0;
        info.text_4.Clear();
        info.text_5.Clear();
        info.text_6.Clear();
        info.text_7.Clear();
        info.text_8.Clear();
        info.text_9.Clear();
    }
} // namespace

void ClearPresetData (PresetData& data) noexcept
{
    ClearPresetBaseData (data.base);
    ClearPresetSlot (data.slot_1);
    ClearPresetSlot (data.slot_2);
    // The flag that sits between the two slots in the record's member order.
    data.value_3 = false;
}

} // namespace corvane::shared
