// The terminal's modes around the terminal screen: taken when the screen
// opens, and put back as they were on every way out, a fatal signal
// included; Ctrl+Z hands the terminal to the shell and takes it back.
#pragma once

namespace ui {

// Before curses sets the terminal up: keeps the terminal's modes and makes
// the pipe through which signals wake the input wait. FALSE when the pipe
// cannot be made.
bool SaveTerminal();
// Once curses has set the terminal up for a screen of the given rows:
// notes how to put it back, installs the signal handlers and turns the
// mouse reports on.
void TakeTerminal(int rows);
// The screen has this many rows now: the terminal is left on the last.
void NoteTerminalRows(int rows);
// Puts the terminal back as it was, once, from the program's own flow (at
// exit or when the screen closes); a fatal signal does it by itself.
void RestoreTerminal();

int WakeFd();        // readable when a signal wants the input wait to end
bool TakeRepaint();  // the screen must be painted afresh (a resize, going on after a stop)

}  // namespace ui
