/*
 * Tests modal dialogs shown over a holder component. Each dialog is a dimmed window that puts a
 * half-black overlay over its host, centres itself and closes through a collector found among the
 * host's parents. MainView puts a 1140 × 700 ModalHolder on the desktop with a white,
 * click-counting background. Its clicks are driven through the holder's peer, and its snapshots
 * are written as PNGs. The tests check stacking order, dimming by pixel colour, click blocking,
 * re-centring on resize, and deletion counts. Those counts show that each window is deleted
 * exactly once, whether by its close button, CloseModal, bulk removal, the collector's
 * destruction, or deletion when no collector is found.
 */
#include "DimmedWindow.h"
#include "JuceTestSupport.h"
#include "LambdaComponent.h"
#include "ModalWindow.h"
#include "ModalWindowCollector.h"

#include <gtest/gtest.h>
#include <vector>
#include <string>

using Corvane::Plexa::DimmedWindow;
using Corvane::Plexa::LambdaComponent;
using Corvane::Plexa::ModalHolder;
using Corvane::Plexa::ModalWindow;
using Corvane::Plexa::ModalWindowCollector;
using calyra::testing::ClickThroughPeer;
using calyra::testing::LogCapture;

namespace
{
const juce::Colour dialogColour (0xff1b1b1b);

/** A dialog as the application builds them: closes itself from its own close button. */
class Dialog : public DimmedWindow,
               public ModalWindow
{
public:
    // The window is 400 × 200 and its content is 400 × 180. The content paints orange and counts
    // mouse-downs, so pixel and click checks can tell the dialog from the white background.
    explicit Dialog (int& deletionsToCount)
        : DimmedWindow ("Dialog", dialogColour, juce::DocumentWindow::closeButton),
          deletions (deletionsToCount)
    {
        setSize (400, 200);
        content.setSize (400, 180);
        content.SetPaintFunction ([] (LambdaComponent*, juce::Graphics& g) { g.fillAll (juce::Colours::orange); });
        content.SetMouseDownFunction ([this] (LambdaComponent*, const juce::MouseEvent&) { ++contentClicks; });
        // The content is a member of the dialog, so the window must not own it. The false stops
        // the window from resizing itself to the content.
        setContentNonOwned (&content, false);
    }

    // The counter lives in the test, so it can still be read after the dialog has deleted itself.
    ~Dialog() override   { ++deletions; }

    void closeButtonPressed() override
    {
        // The close-button path. The first test expects it to delete the dialog and its overlay.
        CloseModal (this);
    }

    int modalShownCalls = 0;
    int contentClicks = 0;
    LambdaComponent content;

protected:
    // Counts ModalShown calls. The tests expect exactly one per ShowModal.
    void ModalShown() override   { ++modalShownCalls; }

private:
    int& deletions;
};

/** The main view: a holder on the desktop whose whole area is a white background that counts clicks. */
struct MainView
{
    // The holder goes on the desktop as a temporary window, which gives it the peer that Click and
    // the snapshots need.
    MainView()
    {
        holder.setBounds (0, 0, 1140, 700);
        background.setBounds (holder.getLocalBounds());
        background.SetPaintFunction ([] (LambdaComponent*, juce::Graphics& g) { g.fillAll (juce::Colours::white); });
        background.SetMouseDownFunction ([this] (LambdaComponent*, const juce::MouseEvent&) { ++backgroundClicks; });
        holder.addAndMakeVisible (background);
        holder.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        holder.setVisible (true);
    }

    juce::Image Snapshot (const juce::String& fileName)
    {
        auto image = holder.createComponentSnapshot (holder.getLocalBounds());

        // Kept in the build folder for a person to look at.
        const auto file = juce::File (CALYRA_TEST_OUTPUT_DIR).getChildFile ("snapshots").getChildFile (fileName);
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        juce::FileOutputStream out (file);
        // Uses EXPECT rather than ASSERT, so a failed write only marks the test failed and the
        // image is still returned.
        EXPECT_TRUE (out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out)) << fileName;
        return image;
    }

    void Click (juce::Point<int> where)
    {
        // An ASSERT inside this void helper returns only from Click. The calling test carries on.
        ASSERT_NE (holder.getPeer(), nullptr);
        ClickThroughPeer (*holder.getPeer(), where.toFloat());
    }

    ModalHolder holder;
    LambdaComponent background;
    int backgroundClicks = 0;
};

// White (255) under black at 128/255 gives 255 × 127/255 = 127. One step either way is allowed,
// and the three channels must stay equal.
bool IsDimmedWhite (juce::Colour c)
{
    // White under black at 128/255.
    return std::abs ((int) c.getRed() - 127) <= 1 && c.getRed() == c.getGreen() && c.getGreen() == c.getBlue();
}
} // namespace

TEST (ModalWindow, ADialogSitsCentredAboveAHalfBlackOverlayThatSwallowsClicks)
{
    int deletions = 0;
    MainView view;
    auto* dialog = new Dialog (deletions);
    // The host is the background, so the collector is found among its parents: the holder.
    dialog->ShowModal (&view.background);

    EXPECT_EQ (dialog->modalShownCalls, 1);
    EXPECT_EQ (view.holder.GetNumModalWindows(), 1);
    // Centred in the holder: (1140 − 400) / 2 = 370 and (700 − 200) / 2 = 250.
    EXPECT_EQ (dialog->getBounds(), juce::Rectangle<int> (370, 250, 400, 200));

    const auto& overlay = dialog->GetOverlay();
    EXPECT_EQ (overlay.getParentComponent(), &view.holder);
    EXPECT_EQ (overlay.getBounds(), view.holder.getLocalBounds());
    // (The framework adds drop-shadow components of its own next to a window that is not on the desktop.)
    EXPECT_GT (view.holder.getIndexOfChildComponent (&overlay), view.holder.getIndexOfChildComponent (&view.background))
        << "above the host's own children";
    // The dialog must sit above the overlay, or the overlay would dim it and swallow its clicks.
    EXPECT_GT (view.holder.getIndexOfChildComponent (dialog), view.holder.getIndexOfChildComponent (&overlay))
        << "the dialog above the overlay";

    const auto shot = view.Snapshot ("modal-one-dialog.png");
    // (570, 440) lies inside the dialog (x 370 to 769, y 250 to 449) in its content area, below
    // the title bar.
    EXPECT_TRUE (IsDimmedWhite (shot.getPixelAt (10, 10))) << shot.getPixelAt (10, 10).toDisplayString (true);
    EXPECT_TRUE (IsDimmedWhite (shot.getPixelAt (1130, 690)));
    EXPECT_EQ (shot.getPixelAt (570, 440), juce::Colours::orange) << "the dialog itself is not dimmed";

    // Clicks on the darkened area reach nothing; the dialog's own content still gets them.
    EXPECT_EQ (view.holder.getComponentAt (10, 10), &overlay);
    // Both clicks land on the overlay, so the background's counter stays at 0.
    view.Click ({ 10, 10 });
    view.Click ({ 1100, 650 });
    EXPECT_EQ (view.backgroundClicks, 0);
    view.Click ({ 570, 440 });
    EXPECT_EQ (dialog->contentClicks, 1);

    // A resize of the view re-centres the dialog and stretches the overlay; a move changes nothing.
    view.holder.setSize (1400, 900);
    EXPECT_EQ (overlay.getBounds(), juce::Rectangle<int> (0, 0, 1400, 900));
    // Re-centred: (1400 − 400) / 2 = 500 and (900 − 200) / 2 = 350.
    EXPECT_EQ (dialog->getBounds(), juce::Rectangle<int> (500, 350, 400, 200));
    view.holder.setTopLeftPosition (20, 30);
    // Moving the holder keeps the dialog's bounds, which are relative to the holder.
    EXPECT_EQ (dialog->getBounds(), juce::Rectangle<int> (500, 350, 400, 200));
    view.Snapshot ("modal-after-resize.png");

    // The dialog's own close button deletes it, its watcher and the darkening.
    auto* close = dialog->getCloseButton();
    ASSERT_NE (close, nullptr);
    // Converts the close button's centre into holder coordinates, because Click takes holder-local
    // points.
    view.Click (view.holder.getLocalPoint (close, close->getLocalBounds().getCentre()));

    EXPECT_EQ (deletions, 1);
    EXPECT_EQ (view.holder.GetNumModalWindows(), 0);
    // Only the background is left: the dialog, its overlay and the framework's shadow components
    // are all gone.
    EXPECT_EQ (view.holder.getNumChildComponents(), 1);
    view.Click ({ 10, 10 });
    EXPECT_EQ (view.backgroundClicks, 1) << "clickable again";
    EXPECT_EQ (view.Snapshot ("modal-closed.png").getPixelAt (10, 10), juce::Colours::white);
}

TEST (ModalWindow, ASecondDialogDimsTheFirstUntilItCloses)
{
    int deletions = 0;
    MainView view;
    auto* first = new Dialog (deletions);
    first->setSize (600, 400);
    // The first dialog is shown against the holder itself, the second against the background. Both
    // end up in the same holder.
    first->ShowModal (&view.holder);
    auto* second = new Dialog (deletions);
    second->ShowModal (&view.background);

    // The second overlay sits above the first dialog, so it dims and blocks that dialog.
    EXPECT_LT (view.holder.getIndexOfChildComponent (first), view.holder.getIndexOfChildComponent (&second->GetOverlay()));

    // A point of the first dialog outside the second one.
    const juce::Point<int> onFirst (first->getX() + 20, first->getBottom() - 20);
    const auto shot = view.Snapshot ("modal-two-dialogs.png");
    const auto firstPixel = shot.getPixelAt (onFirst.x, onFirst.y);
    EXPECT_NEAR (firstPixel.getRed(), juce::Colours::orange.getRed() / 2, 2) << "the first dialog is dimmed";
    // Two overlays leave the white at about 255 / 4, far outside IsDimmedWhite's tolerance around
    // 127.
    EXPECT_TRUE (IsDimmedWhite (shot.getPixelAt (5, 5)) == false) << "two overlays darken the background twice";

    // The click lands on the second overlay, so the first dialog's content counts nothing.
    view.Click (onFirst);
    EXPECT_EQ (first->contentClicks, 0);

    // Closes only the second dialog. The first one's colour and clicks come back.
    Dialog::CloseModal (second);
    EXPECT_EQ (deletions, 1);
    EXPECT_EQ (view.Snapshot ("modal-first-again.png").getPixelAt (onFirst.x, onFirst.y), juce::Colours::orange);
    view.Click (onFirst);
    EXPECT_EQ (first->contentClicks, 1);
}

// Adding a window that the collector already holds used to own it twice and delete it twice.
TEST (ModalWindowCollector, AWindowAddedTwiceIsOwnedOnce)
{
    int deletions = 0;
    {
        MainView view;
        auto* dialog = new Dialog (deletions);
        view.holder.AddModalWindow (dialog, &view.holder);
        // The second add names a different component. The count stays 1 and the bounds stay
        // centred on the holder at (370, 250).
        view.holder.AddModalWindow (dialog, &view.background);
        EXPECT_EQ (view.holder.GetNumModalWindows(), 1);
        EXPECT_EQ (dialog->getBounds(), juce::Rectangle<int> (370, 250, 400, 200));
    }

    // Leaving the scope destroys the holder, and the holder deletes the dialog exactly once.
    EXPECT_EQ (deletions, 1) << "deleted once, by the holder's destruction";
}

TEST (ModalWindowCollector, OwnershipWithoutAHostAndBulkRemoval)
{
    int deletions = 0;

    // ShowModal outside any collector, or nowhere: ModalShown still runs, then the window, which
    // nothing could show, own or close, is deleted with a log line instead of leaking.
    juce::Component loose;

    // One pass uses a component inside no collector, the other passes nullptr. Both are expected
    // to behave the same.
    for (auto* where : { &loose, static_cast<juce::Component*> (nullptr) })
    {
        struct Orphan : Dialog
        {
            Orphan (int& deleted, int& shownCalls) : Dialog (deleted), shown (shownCalls)   { setName ("Orphan"); }
            void ModalShown() override   { ++shown; }
            int& shown;
        };

        LogCapture log;
        int shown = 0, deleted = 0;
        (new Orphan (deleted, shown))->ShowModal (where);
        EXPECT_EQ (shown, 1);
        EXPECT_EQ (deleted, 1);
        EXPECT_EQ (log.GetLines(), juce::StringArray ("ModalWindow: ERROR: no modal-window collector for the window "
                                                      "\"Orphan\", window deleted"));
    }

    // A window never given to a collector: CloseModal finds none among its parents and does nothing.
    Dialog orphan (deletions);
    // The orphan lives on the stack. CloseModal must leave it alone, or the dialog would be
    // deleted here and again at the end of the scope.
    Dialog::CloseModal (&orphan);
    EXPECT_EQ (deletions, 0);

    // A collector that is not a component owns what it is given, shown or not.
    {
        // The collector's destruction at the end of this block deletes the dialog it was given.
        ModalWindowCollector collector;
        collector.AddModalWindow (new Dialog (deletions), &loose);
        EXPECT_EQ (collector.GetNumModalWindows(), 1);
    }
    EXPECT_EQ (deletions, 1);

    MainView view;
    EXPECT_EQ (ModalWindowCollector::FindInParents (&view.background), &view.holder);
    EXPECT_EQ (ModalWindowCollector::FindInParents (&view.holder), nullptr) << "the component itself does not count";

    // Each ShowModal adds one window and one overlay to the holder's children.
    for (int i = 0; i < 3; ++i)
        (new Dialog (deletions))->ShowModal (&view.background);

    const auto count = [&view] (auto predicate)
    {
        int n = 0;
        for (auto* child : view.holder.getChildren())
            n += predicate (child) ? 1 : 0;
        return n;
    };
    const auto isWindow = [] (juce::Component* c) { return dynamic_cast<DimmedWindow*> (c) != nullptr; };
    // Overlays are recognised as LambdaComponents other than the background.
    const auto isOverlay = [&view] (juce::Component* c) { return c != &view.background && dynamic_cast<LambdaComponent*> (c) != nullptr; };
    EXPECT_EQ (count (isWindow), 3);
    EXPECT_EQ (count (isOverlay), 3);

    view.holder.RemoveAllModalWindows();
    // 4 = the one deleted by the collector above + these three.
    EXPECT_EQ (deletions, 4);
    EXPECT_EQ (view.holder.GetNumModalWindows(), 0);
    // Only the background remains among the holder's children.
    EXPECT_EQ (view.holder.getNumChildComponents(), 1);

    // The stack-held orphan is unknown to the holder, so nothing is deleted.
    view.holder.RemoveModalWindow (&orphan);   // not held: nothing happens
    EXPECT_EQ (deletions, 4);
}

TEST (ModalWindowCollector, RemoveAllDeletesTheWindowsInTheOrderTheyWereAdded)
{
    struct Named : Dialog
    {
        Named (int& deletionsToCount, std::vector<std::string>& orderToFill, std::string nameToUse)
            : Dialog (deletionsToCount), order (orderToFill), name (std::move (nameToUse)) {}
        // Runs before Dialog's destructor, so the name is recorded in deletion order.
        ~Named() override { order.push_back (name); }
        std::vector<std::string>& order;
        const std::string name;
    };

    int deletions = 0;
    std::vector<std::string> order;
    MainView view;

    for (const auto* name : { "first", "second", "third" })
        (new Named (deletions, order, name))->ShowModal (&view.background);

    view.holder.RemoveAllModalWindows();
    // RemoveAllModalWindows deletes the windows in the order they were shown.
    EXPECT_EQ (order, (std::vector<std::string> { "first", "second", "third" }));
    EXPECT_EQ (view.holder.GetNumModalWindows(), 0);
}

TEST (DimmedWindow, HidingRemovesTheOverlayAndShowingBringsItBack)
{
    int deletions = 0;
    MainView view;
    auto* dialog = new Dialog (deletions);
    dialog->ShowModal (&view.holder);

    // Hiding the window takes its overlay off the holder, so (10, 10) reaches the background
    // again.
    dialog->setVisible (false);
    EXPECT_EQ (dialog->GetOverlay().getParentComponent(), nullptr);
    EXPECT_EQ (view.holder.getComponentAt (10, 10), &view.background);

    // Showing the window re-attaches the overlay, which then follows the holder's later resize to
    // 800 × 600.
    dialog->setVisible (true);
    EXPECT_EQ (dialog->GetOverlay().getParentComponent(), &view.holder);
    view.holder.setSize (800, 600);
    EXPECT_EQ (dialog->GetOverlay().getBounds(), juce::Rectangle<int> (0, 0, 800, 600));

    // An explicitly named component is dimmed in place of the holder.
    juce::Component target;
    target.setSize (300, 100);
    // With a component given here, the overlay is parented to that component and covers its 300 ×
    // 100 bounds.
    DimmedWindow window ("Named", dialogColour, 0, false, &target);
    window.setVisible (true);
    EXPECT_EQ (window.GetOverlay().getParentComponent(), &target);
    EXPECT_EQ (window.GetOverlay().getBounds(), target.getLocalBounds());
}
