// The screens our dialog layer paints on: a real terminal (ncursesw) or, for
// tests, a headless grid in memory (headless.h). What every screen shares:
// the looks its cells are shown in and the modifier keys of its input.
#pragma once
#include <cstdint>

#include "platform/kernel/types.h"

// Opens the terminal screen; FALSE when standard input/output is no terminal.
// The terminal is restored on every exit, signals included.
BOOL ScreenOpenTerminal();
// Closes the open screen; the windows on it are forgotten.
void ScreenClose();

// Modifier keys held with a key, a character or a click.
constexpr UINT KM_SHIFT = 1, KM_CTRL = 2, KM_ALT = 4;

// How a cell is shown; a screen turns each look into its colours.
enum CELLLOOK : uint8_t {
  LOOK_NORMAL,   // dialog face, static text
  LOOK_FRAME,    // frame lines
  LOOK_CAPTION,  // caption bar of the active dialog
  LOOK_CAPTION_INACTIVE,
  LOOK_DESKTOP,  // no dialog here
  LOOK_BUTTON,
  LOOK_BUTTON_FOCUS,
  LOOK_DISABLED,  // dimmed text of a disabled control
  LOOK_EDIT,
  LOOK_EDIT_SELECTED,
  LOOK_LIST,
  LOOK_LIST_SELECTED,          // the selected item of a focused list
  LOOK_LIST_SELECTED_NOFOCUS,  // the selected item of a list without focus
  LOOK_SCROLLBAR,
  LOOK_MENU,
  LOOK_MENU_SELECTED,
};
