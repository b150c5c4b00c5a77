# JUCE 7.0.5's Linux window ticks its repaint timer at the display's rate (100 Hz where the
# display names none, as on Xvfb) for as long as the window exists, whether or not anything is
# to be painted: each tick wakes the timer thread and the message thread, which is most of what
# the application costs while idle. (7.0.9's Linux window is built the same way.)
#
# The module is compiled from a copy in the build folder whose window runs that timer only while
# it has work: a region to paint, a shared-memory paint in flight, a back buffer not yet released
# (three seconds after the last paint, as before) or a v-blank listener. A repaint starts it
# again at the display's rate, so painting is as prompt as before. A v-blank listener attached
# while the timer rests waits for the window's next repaint or move; nothing here attaches one.
# When the expected code is not found (another JUCE), the module is left as it is.

set(_calyra_gui_basics_source "${JUCE_MODULES_DIR}/juce_gui_basics")
set(_calyra_gui_basics_copy "${CMAKE_BINARY_DIR}/juce_idle_repaint/juce_gui_basics")
set(_calyra_windowing "native/juce_linux_Windowing.cpp")

file(READ "${_calyra_gui_basics_source}/${_calyra_windowing}" _calyra_text)
set(_calyra_patched "${_calyra_text}")

# A repaint restarts the resting timer.
string(REPLACE
"            repainter->repaint (area.getIntersection (bounds.withZeroOrigin()));
    }"
"        {
            repainter->repaint (area.getIntersection (bounds.withZeroOrigin()));

            if (! vBlankManager.isTimerRunning())
                updateVBlankTimer();
        }
    }"
    _calyra_patched "${_calyra_patched}")

# The dispatch tells whether work remains.
string(REPLACE
"        void dispatchDeferredRepaints()
        {
            XWindowSystem::getInstance()->processPendingPaintsForWindow (peer.windowH);

            if (XWindowSystem::getInstance()->getNumPaintsPendingForWindow (peer.windowH) > 0)
                return;

            if (! regionsNeedingRepaint.isEmpty())
                performAnyPendingRepaintsNow();
            else if (Time::getApproximateMillisecondCounter() > lastTimeImageUsed + 3000)
                image = Image();
        }"
"        bool dispatchDeferredRepaints()
        {
            XWindowSystem::getInstance()->processPendingPaintsForWindow (peer.windowH);

            if (XWindowSystem::getInstance()->getNumPaintsPendingForWindow (peer.windowH) > 0)
                return true;

            if (! regionsNeedingRepaint.isEmpty())
                performAnyPendingRepaintsNow();
            else if (Time::getApproximateMillisecondCounter() > lastTimeImageUsed + 3000)
                image = Image();

            return ! regionsNeedingRepaint.isEmpty() || image.isValid();
        }"
    _calyra_patched "${_calyra_patched}")

# With nothing left to do the timer rests.
string(REPLACE
"        if (repainter != nullptr)
            repainter->dispatchDeferredRepaints();
    }"
"        const auto busy = repainter != nullptr && repainter->dispatchDeferredRepaints();

        if (! busy && vBlankListeners.isEmpty())
            vBlankManager.stopTimer();
    }"
    _calyra_patched "${_calyra_patched}")

string(REGEX MATCHALL "vBlankManager\\.isTimerRunning|bool dispatchDeferredRepaints|vBlankManager\\.stopTimer" _calyra_found "${_calyra_patched}")
list(LENGTH _calyra_found _calyra_found_count)

if(_calyra_found_count EQUAL 3 AND TARGET juce_gui_basics)
    # The copy keeps the module's own file times, so a new configure recompiles nothing.
    file(COPY "${_calyra_gui_basics_source}/" DESTINATION "${_calyra_gui_basics_copy}"
         PATTERN "juce_linux_Windowing.cpp" EXCLUDE)
    file(WRITE "${_calyra_gui_basics_copy}/${_calyra_windowing}.new" "${_calyra_patched}")
    file(COPY_FILE "${_calyra_gui_basics_copy}/${_calyra_windowing}.new" "${_calyra_gui_basics_copy}/${_calyra_windowing}"
         ONLY_IF_DIFFERENT)
    file(REMOVE "${_calyra_gui_basics_copy}/${_calyra_windowing}.new")

    get_target_property(_calyra_sources juce_gui_basics INTERFACE_SOURCES)
    list(TRANSFORM _calyra_sources REPLACE "^${_calyra_gui_basics_source}/" "${_calyra_gui_basics_copy}/")
    set_property(TARGET juce_gui_basics PROPERTY INTERFACE_SOURCES ${_calyra_sources})
    message(STATUS "JUCE gui_basics: the window's repaint timer rests while idle (${_calyra_gui_basics_copy})")
else()
    message(WARNING "JUCE gui_basics: the window's repaint code is not the expected 7.0.5 one; its timer ticks while idle")
endif()
