// Control makers shared by the networks windows.
#pragma once

#include <string>

#include "VoImage.h"
#include "vcl.h"

// A transparent label with its text (empty by default).
TLabel* NetLabel(TComponent* owner, TWinControl* parent, const char* name, int left, int top,
                 const std::string& text = "");
// An image button sized to its picture, with a hand cursor and its hint shown.
TVoImage* NetButton(TComponent* owner, TWinControl* parent, const char* name, int left, int top,
                    TVoImageStyle style = gsPushButton);
// Picture slots of a button: 0 normal, 1 pressed, and a disabled picture in 2 and 3 when
// given.  Nothing happens without a normal picture.
void NetButtonSlots(TVoImage* button, TImage* normal, TImage* down, TImage* disabled = nullptr);
