#pragma once

// The command wrappers every device model shares.

#include "Messages.h"

#include <string>

/** Reads the board identity of a device into identity; 0 when it was filled from the reply. */
int get_board_identity (int device, std::string serial_number, corvane::shared::msg::BoardIdentity* identity);

/** Sends the restart command (restart.mode 1 enters the boot loader); waits one second. */
int set_restart (int device, std::string serial_number, const corvane::shared::msg::Restart* restart);
