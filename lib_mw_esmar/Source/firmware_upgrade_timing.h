#pragma once

// Every pause and time-out of the firmware upgrade goes through here: the product's values by
// default; tests record the pauses and time-outs asked for and shrink the real waits, so a run
// with five tries of five 2 s pauses takes milliseconds and the values asked for stay visible.

#include <vector>

struct firmware_timing
{
    double pause_scale = 1.0;     ///< a pause really lasts asked × scale
    double timeout_scale = 1.0;   ///< a command time-out really lasts asked × scale ...
    int minimum_timeout_ms = 0;   ///< ... but at least this long
    bool record_pauses = false;   ///< keep every pause asked for, in milliseconds
    bool record_timeouts = false; ///< keep every time-out asked for, in milliseconds, before scaling
};

/** Installs the timing; the recorded pauses start empty. Safe from any thread. */
void set_firmware_timing (const firmware_timing& timing);
firmware_timing get_firmware_timing();

/** The pauses asked for since set_firmware_timing (when recording), and forgets them. */
std::vector<int> take_firmware_pauses();

/** The time-outs asked for since set_firmware_timing (when recording), and forgets them. */
std::vector<int> take_firmware_timeouts();

/** One wait asked for: a pause or a command's time-out. */
struct firmware_wait
{
    bool pause = false;
    int milliseconds = 0;
};

/** The pauses and time-outs asked for (those recorded), in the order asked, and forgets them.
    Every boot command begins with a pause, so the time-outs between two pauses are one command's.
*/
std::vector<firmware_wait> take_firmware_waits();

/** The pause between two tries of a command or a step, in milliseconds. */
constexpr int firmwareTryPauseMs = 200;

/** Sleeps the calling thread for the (scaled) pause. */
void firmware_pause (int milliseconds);

/** The time-out a command really waits for the one asked for. */
int firmware_timeout (int milliseconds);
