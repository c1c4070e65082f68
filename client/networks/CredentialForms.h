// Helpers shared by the two 802.1X credential prompts.
#pragma once

#include <string>

#include "vcl.h"

// A label of a prompt; right-aligned captions grow to the left from their right edge.
// A right-aligned label keeps its right edge at rightEdge (when beyond left) whatever its
// text: the caption column ends before the value column.
TLabel* PromptLabel(TForm* owner, const char* name, int left, int top, bool rightAligned, int rightEdge = 0);
// An edit of at most 100 characters; a password edit masks what is typed.
TEdit* PromptEdit(TForm* owner, const char* name, int left, int top, int width, bool password);
TButton* PromptOkButton(TForm* owner, int left, int top);
// The common look of both prompts: a plain dialog with only the system menu box, centred on
// the desktop, captioned with the utility's message title.
void PromptSetup(TForm* form, const char* name, int clientWidth, int clientHeight);
// Copies a text into a zero-filled 128-byte field, cut to 127 bytes at a character
// boundary (100 characters may take up to 400 bytes).
void PromptCopyField(char (&field)[128], const std::string& text);
