#pragma once

#include "core/TextClipboard.h"

#include <cstdint>
#include <wx/string.h>

// How much text one change may write: 16 Mi characters over all the cells it writes,
// 64 MiB as the files hold text (4 bytes a character). That is a text of a few KB in
// every file of a large folder, or 1 MB in 16 cells. The grid's cell commands, the
// replacements, the batch editor, the tag panes and every text entry that takes a
// paste keep to it; a change above it is refused before anything changes, with a
// message that says why (caption "Text too long").
constexpr int64_t kTextBudget = int64_t(16) << 20;

// Whether `cells` cells of a text of `length` characters stay within the budget;
// when not, tells the user (through the prompter) and returns false.
bool AdmitText(int64_t length, int64_t cells);

// Whether a picture description of `length` characters, copied into `pictures`
// pictures, stays within the budget; when not, tells the user and returns false.
bool AdmitDescription(int64_t length, int64_t pictures);

// Tells the user that a change of `total` characters over `cells` cells, made by
// replacing a text, is refused.
void RefuseReplacement(int64_t total, int64_t cells);

// The clipboard's text for a paste; empty when it holds none, and when it holds more
// than the budget: then its reading stops as soon as that is known and the user is
// told why. Also empty when its owner did not give the text in time or ended before
// (the user is told that) or the user pressed Stop (nothing is told). A text taken is
// whole, but for its NULs: each becomes a space, and the user is told (NulsPastedText,
// caption "Paste"), since a tag field's text holds none (BecomesSpace).
wxString PasteText();
// The same for the primary selection's text (a middle click's paste).
wxString PrimaryPasteText();

// Why a read of the clipboard gave nothing, for a fault other than Stop (caption "Paste").
wxString ClipboardFaultText(ClipboardText::Fault fault);

// What a paste says of the `nuls` NUL characters it turned into spaces.
wxString NulsPastedText(size_t nuls);

// "1234567" as "1,234,567", whatever the locale.
wxString GroupedNumber(int64_t n);
