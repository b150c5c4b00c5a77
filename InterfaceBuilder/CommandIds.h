/*
 * Command IDs shared by the editor's command manager and menus: file commands from 0x2000, editing
 * and tool-window commands from 0x3000.
 */
#pragma once

namespace Corvane::InterfaceBuilder::CommandIds
{

// The editor's commands. 0x300A to 0x300F are not used.
enum
{
    // Each ID must stay unique among the registered commands.
    newDocument = 0x2000,
    open = 0x2001,
    save = 0x2002,
    saveAs = 0x2003,
    preferences = 0x2004,
    runTest = 0x2005,

    undo = 0x3000,
    redo = 0x3001,
    deleteSelected = 0x3002,
    copy = 0x3003,
    paste = 0x3004,
    moveLeft = 0x3005,
    moveRight = 0x3006,
    moveUp = 0x3007,
    moveDown = 0x3008,
    selectNext = 0x3009,
    selectLast = 0x3010,
    selectAll = 0x3011,
    addCustomProperty = 0x3012,
    showInspector = 0x3013,
    showHexConverter = 0x3014
};

} // namespace Corvane::InterfaceBuilder::CommandIds
