#pragma once

namespace Corvane::Products::Calyra::Windows
{

/** The notices of the custom alert window; the values are stored as int in the application
    state and compared with plain numbers, so they are fixed.
*/
enum AlertType : int
{
    NoAlert = 0,
    FirmwareUpdateNeeded = 1,
    LinkMisalignment = 2,
    ControlsMisalignment = 3,
    FailureMode = 4,
    SoftwareUpdateNeeded = 5
};

} // namespace Corvane::Products::Calyra::Windows
