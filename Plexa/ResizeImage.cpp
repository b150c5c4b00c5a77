/*
 * Resizes an image by running each channel through its own separable resampler, one source row at
 * a time. Pixels are un-premultiplied, turned into float rows and fed to every resampler. Each
 * output row they then yield is converted back to bytes and premultiplied again. The resamplers
 * after the first reuse the first one's tap lists, which is why it must outlive them.
 */
#include "ResizeImage.h"
#include "SeparableResampler.h"

#include <array>
#include <cmath>
#include <vector>

namespace Corvane::Plexa
{

namespace
{
constexpr int maxSourceSize = 16384;

int ChannelCount (juce::Image::PixelFormat format) noexcept
{
    switch (format)
    {
        case juce::Image::ARGB:          return 4;
        case juce::Image::RGB:           return 3;
        case juce::Image::SingleChannel: return 1;
        case juce::Image::UnknownFormat:
        default:                         return 0;
    }
}

void Unpremultiply (juce::uint8* pixel) noexcept
{
    // Treats byte 3 of the pixel as alpha; 255 needs no change and 0 leaves black. For a = 128 and
    // a channel of 64, 64 * 255 / 128 gives 127.
    const int a = pixel[3];

    if (a == 255)
        return;

    for (int c = 0; c < 3; ++c)
        pixel[c] = a == 0 ? 0 : (juce::uint8) juce::jmin (255, pixel[c] * 255 / a);
}

void Premultiply (juce::uint8* pixel) noexcept
{
    const int a = pixel[3];

    if (a == 255)
        return;

    // Rounds back: 127 * 128 + 127 = 16383, shifted right by 8, gives 63.
    for (int c = 0; c < 3; ++c)
        pixel[c] = a == 0 ? 0 : (juce::uint8) ((pixel[c] * a + 127) >> 8);
}
} // namespace

juce::Image ResizeImage (const juce::Image& source, int width, int height)
{
    if (! source.isValid() || width < 1 || height < 1)
        return {};

    const auto channels = ChannelCount (source.getFormat());
    const auto srcW = source.getWidth(), srcH = source.getHeight();

    // Unknown formats give 0 channels and are refused along with oversized sources.
    if (channels == 0 || srcW > maxSourceSize || srcH > maxSourceSize)
        return {};

    // A private copy: the rows are un-premultiplied in place.
    auto copy = source.createCopy();
    juce::Image result (source.getFormat(), width, height, false, juce::NativeImageType());

    // Exponent 1.0 makes both mappings linear.
    std::array<float, 256> toLinear {};
    std::array<juce::uint8, 4096> toByte {};

    for (int i = 0; i < 256; ++i)
        toLinear[(size_t) i] = std::pow ((float) i / 255.0f, 1.0f);

    for (int i = 0; i < 4096; ++i)
        toByte[(size_t) i] = (juce::uint8) juce::jlimit (0, 255, (int) (std::pow ((float) i / 4096.0f, 1.0f) * 255.0f + 0.5f));

    // One float row per channel, reused for every source row.
    std::vector<std::vector<float>> rows ((size_t) channels, std::vector<float> ((size_t) srcW));
    std::vector<std::unique_ptr<SeparableResampler>> resamplers;

    for (int k = 0; k < channels; ++k)
    {
        // The first resampler is given null tap lists and builds its own; each later one is given
        // the first's lists, so all channels share one set of weights.
        const auto* first = k == 0 ? nullptr : resamplers.front().get();
        resamplers.push_back (std::make_unique<SeparableResampler> (
            srcW, srcH, width, height, SeparableResampler::EdgeMode::Clamp, 0.0f, 1.0f, "lanczos4",
            first != nullptr ? first->GetHorizontalTaps() : nullptr,
            first != nullptr ? first->GetVerticalTaps() : nullptr,
            1.0f, 1.0f, 0.0f, 0.0f));

        if (resamplers.back()->GetStatus() != SeparableResampler::Status::Ok)
            return {};
    }

    // Release in reverse order of creation, so the owner of the shared tap lists goes last.
    struct ReleaseLastFirst
    {
        std::vector<std::unique_ptr<SeparableResampler>>& list;
        ~ReleaseLastFirst() { while (! list.empty()) list.pop_back(); }
    } releaser { resamplers };

    const juce::Image::BitmapData in (copy, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData out (result, juce::Image::BitmapData::writeOnly);
    const auto alphaChannel = channels == 4 ? 3 : -1;
    int outputRow = 0;

    for (int y = 0; y < srcH; ++y)
    {
        auto* line = in.getLinePointer (y);

        for (int x = 0; x < srcW; ++x)
        {
            auto* pixel = line + (size_t) x * (size_t) in.pixelStride;

            if (channels == 4)
                Unpremultiply (pixel);

            for (int k = 0; k < channels; ++k)
                rows[(size_t) k][(size_t) x] = k == alphaChannel ? (float) pixel[k] * (1.0f / 255.0f)
                                                                 : toLinear[pixel[k]];
        }

        for (int k = 0; k < channels; ++k)
            if (! resamplers[(size_t) k]->AddSourceRow (rows[(size_t) k].data()))
                return {};

        // A source row may complete zero, one or more output rows; this drains them until a
        // resampler has none ready.
        for (;;)
        {
            bool complete = true;

            for (int k = 0; k < channels && complete; ++k)
            {
                const auto* samples = resamplers[(size_t) k]->GetOutputRow();

                if (samples == nullptr)
                {
                    complete = false;
                    break;
                }

                auto* target = out.getLinePointer (outputRow);

                for (int x = 0; x < width; ++x)
                {
                    const auto v = samples[x];
                    target[(size_t) x * (size_t) out.pixelStride + (size_t) k]
                        = k == alphaChannel ? (juce::uint8) juce::jlimit (0, 255, (int) (v * 255.0f + 0.5f))
                                            : toByte[(size_t) juce::jlimit (0, 4095, (int) (v * 4096.0f + 0.5f))];
                }
            }

            if (! complete)
                break;

            // Premultiplies only after every channel of the row is written, since it reads the
            // final alpha.
            if (channels == 4)
            {
                auto* target = out.getLinePointer (outputRow);

                for (int x = 0; x < width; ++x)
                    Premultiply (target + (size_t) x * (size_t) out.pixelStride);
            }

            ++outputRow;
        }
    }

    return result;
}

} // namespace Corvane::Plexa
