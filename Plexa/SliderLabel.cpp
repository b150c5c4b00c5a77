/*
 * Keeps an open value editor free of indents, as wide as its text and centred at the top of the
 * label.
 */
#include "SliderLabel.h"

#include <cmath>

namespace Corvane::Plexa
{

void SliderLabel::resized()
{
    auto* openEditor = getCurrentTextEditor();

    if (openEditor == nullptr)
        return;

    openEditor->setBounds (getLocalBounds());

    if (openEditor->getLeftIndent() != 0 || openEditor->getTopIndent() != 0)
    {
        openEditor->setIndents (0, 0);
        openEditor->resized();
        openEditor->repaint();
    }

    const auto labelFont = getFont();
    const auto w = (int) std::ceil (labelFont.getStringWidthFloat (openEditor->getText()));
    // Text 31.2 pixels wide in a 100-pixel label gives w 32 at x 34, as tall as the font.
    openEditor->setBounds (getWidth() / 2 - w / 2, 0, w, (int) labelFont.getHeight());
}

} // namespace Corvane::Plexa
