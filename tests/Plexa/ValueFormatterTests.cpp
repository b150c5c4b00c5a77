/*
 * Tests a logarithmic normalising converter and a ValueFormatter's callables. The converter's
 * expectations fit 20 * 10^(3p) for proportion p, and a clone must behave the same. The
 * formatter's callables start empty and take plain lambdas.
 */
#include "FloatConverterLogNorm.h"
#include "ValueFormatter.h"

#include <gtest/gtest.h>

using Corvane::Plexa::ValueFormatter;
using Corvane::Plexa::DataFilter::FloatConverter;
using Corvane::Plexa::DataFilter::Details::FloatConverterLogNorm;

TEST (FloatConverterLogNorm, MapsDecadesEvenlyAndBack)
{
    const FloatConverterLogNorm converter (20.0f, 3.0f);
    const std::unique_ptr<FloatConverter> clone = converter.Clone();

    // The clone runs the same checks through the base interface.
    for (const FloatConverter* c : std::initializer_list<const FloatConverter*> { &converter, clone.get() })
    {
        EXPECT_FLOAT_EQ (c->FromNormalised (0.0f), 20.0f);
        EXPECT_FLOAT_EQ (c->FromNormalised (1.0f), 20000.0f);
        // One third of three decades is one decade: 20 * 10 = 200.
        EXPECT_FLOAT_EQ (c->FromNormalised (1.0f / 3.0f), 200.0f);
        EXPECT_NEAR (c->ToNormalised (2000.0f), 2.0f / 3.0f, 1e-6f);
        EXPECT_NEAR (c->ToNormalised (20.0f), 0.0f, 1e-7f);

        // Steps of 0.125 are exact in float, so the loop stops exactly after x reaches 1.
        for (float x = 0.0f; x <= 1.0f; x += 0.125f)
            EXPECT_NEAR (c->ToNormalised (c->FromNormalised (x)), x, 1e-6f) << x;
    }
}

TEST (ValueFormatter, CallablesStartEmptyAndCarryAFloatsResolution)
{
    ValueFormatter formatter;
    // Default-constructed callables convert to false.
    EXPECT_FALSE (formatter.ValueToText);
    EXPECT_FALSE (formatter.TextToValue);
    EXPECT_FALSE (formatter.ValueToProportion);
    EXPECT_FALSE (formatter.ProportionToValue);

    // A slider narrows its double to float before formatting: 0.1 arrives as the float nearest it.
    double seen = 0.0;
    formatter.ValueToText = [&] (float v) { seen = v; return juce::String (v); };
    formatter.ValueToText (static_cast<float> (0.1));
    EXPECT_EQ (seen, static_cast<double> (0.1f));
    EXPECT_NE (seen, 0.1);

    // A logarithmic converter fits the proportion callables.
    const FloatConverterLogNorm log (20.0f, 3.0f);
    // Both lambdas capture log by reference, so they are valid only while log lives.
    formatter.ValueToProportion = [&log] (float v) { return log.ToNormalised (v); };
    formatter.ProportionToValue = [&log] (float p) { return log.FromNormalised (p); };
    EXPECT_NEAR (formatter.ValueToProportion (2000.0f), 2.0f / 3.0f, 1e-6f);
    EXPECT_FLOAT_EQ (formatter.ProportionToValue (1.0f), 20000.0f);
}
