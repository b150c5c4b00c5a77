/*
 * Implements the editor tests' shared helpers. During static initialisation it points HOME,
 * XDG_CONFIG_HOME and TMPDIR at fresh folders under /tmp, which are removed at exit. It also gives
 * the paths of fixtures and snapshots and a synthetic press, drag and release on an inspector row.
 */
#include "EditorTestSupport.h"

#include <cstdlib>

namespace calyra::testing
{

namespace
{
// Runs before main: the editor reads these folders the first time it needs them.
struct ScratchEnvironment
{
    ScratchEnvironment()
        : root (juce::File ("/tmp").getChildFile ("calyra-editor-test-" + juce::Uuid().toString()))
    {
        for (const auto* folder : { "home", "config", "tmp", "home/Desktop" })
            root.getChildFile (folder).createDirectory();

        // The final 1 overwrites any value the environment already had.
        setenv ("HOME", root.getChildFile ("home").getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", root.getChildFile ("config").getFullPathName().toRawUTF8(), 1);
        setenv ("TMPDIR", root.getChildFile ("tmp").getFullPathName().toRawUTF8(), 1);
    }

    ~ScratchEnvironment()   { root.deleteRecursively(); }

    juce::File root;
};

ScratchEnvironment& Scratch()
{
    // A function-local static, so the first call creates it whichever file's static initialisers
    // run first.
    static ScratchEnvironment environment;
    return environment;
}

// Forces the folders and variables into place at load time, even if no test calls
// EditorScratchRoot.
const auto& scratchAtStart = Scratch();
} // namespace

juce::File EditorScratchRoot()
{
    return Scratch().root;
}

juce::File EditorFixture (const juce::String& name)
{
    return juce::File (CALYRA_EDITOR_FIXTURES).getChildFile (name);
}

juce::File SaveSnapshot (juce::Component& component, const juce::String& name)
{
    const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    const auto file = juce::File (CALYRA_TEST_OUTPUT_DIR).getChildFile (name + ".png");
    // Deleted first because FileOutputStream appends to an existing file.
    file.deleteFile();

    juce::FileOutputStream out (file);
    EXPECT_TRUE (out.openedOk()) << file.getFullPathName();
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    return file;
}

void InspectorGesture (Corvane::InterfaceBuilder::InspectorComponent& inspector, int row, int modifiers,
                       std::optional<int> dragToY)
{
    using Mods = juce::ModifierKeys;
    auto& item = *inspector.GetRows()[row];
    const juce::Point<float> at (50.0f, 20.0f);
    inspector.mouseDown (MakeGestureEvent (item, at, at, Mods (modifiers), false));

    auto end = at;

    if (dragToY)
    {
        // The target y is given in list coordinates, so the row's top is subtracted to give the
        // drag end in the row's own coordinates.
        end = { 50.0f, static_cast<float> (*dragToY - item.getY()) };
        inspector.mouseDrag (MakeGestureEvent (item, at, end, Mods (modifiers), true));
    }

    // The release drops the button flags, since the buttons are up by then. It reports a drag only
    // when one happened.
    const auto released = Mods (modifiers & ~(Mods::leftButtonModifier | Mods::rightButtonModifier));
    inspector.mouseUp (MakeGestureEvent (item, at, end, released, dragToY.has_value()));
}

} // namespace calyra::testing
