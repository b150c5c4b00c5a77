#pragma once

// What the firmware upgrade's own files share: device names in log texts and the notifications
// of a run.

#include <string>

/** The product name of a device code, as log texts name a speaker ("Unknown" for code 0). */
std::string firmware_product_name (int device);

/** Queues a notification without payload for the speaker. */
void firmware_notify (int device, const std::string& serial_number, int code);
