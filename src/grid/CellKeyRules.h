#pragma once

// Whether a key pressed on a cell that is not being edited starts the cell's editor
// with that key. `ch` is the key's Unicode character (0 when it has none), `keyCode`
// the toolkit's key code. Exactly one of Ctrl and Alt refuses the key; both together
// (AltGr as Windows reports it) and neither (AltGr as GTK reports it) are allowed.

// Text and genre cells: a printable character or Backspace.
bool TextKeyAccepted(int ch, int keyCode, bool ctrl, bool alt);

// File-name cells: Backspace, or a key whose character or key code is above 31. A
// character a name cannot hold starts the editor too: the name's rule replaces it
// when the value is written, and the user is told.
bool FilenameKeyAccepted(int ch, int keyCode, bool ctrl, bool alt);
