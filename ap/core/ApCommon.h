// Brimmar's own common functions (the ones shared with the client are in VoCommon.h and
// VoCommonVcl.h).
#pragma once

#include <cstdint>
#include <string>

#include <initializer_list>
#include <utility>

#include "VoBoxQueue.h"
#include "vcl.h"
#include "windows.h"

// Every box of Brimmar goes through one queue (see TBoxQueue); the hidden form's message
// loop shows the texts that wait.
TBoxQueue& ApBoxes();
// The platform's modal message box; the identifier of the button that closed it.  While
// another box of Brimmar is on screen (or a modal window is on its way out) a box with OK
// only waits and is shown once the box is free, and 0 is returned; a question is not asked
// then and gives 0.  The box waiting has the application's window as its owner.
int ShowSystemMessageBox(std::string text, HWND owner, std::string caption, UINT style);
// 1 when every character is 0-9 (an empty text gives 1), else 0.
int IsDecimalString(std::string text);

// Wireless-mode values of AP_CONFIG_DATA: with 802.11n support 9 is 2.4 GHz and 8 is
// 5 GHz, without it 0 and 2.  Band index: 0 is 2.4 GHz, 1 is 5 GHz.  Each asks the
// library whether the adapter supports 802.11n.
std::string GetWirelessModeText(int32_t mode);
int32_t WirelessModeToBand(int32_t mode);
int32_t BandToWirelessMode(int32_t band);
// The extension-channel code of a 40 MHz setting: 0 none (flag clear or no partner, -1),
// 1 the extension lies above (channel below its partner), 3 it lies below.
int32_t GetExtChannel(int32_t bBW40, int32_t channel, int32_t partner);
// The visible flag (first number) of a skin layout text "visible,left,top"; 1 when the
// text does not begin with a number.  Like ApplyVisPos, at most 31 characters are read.
int32_t GetVisPosVisible(std::string layout);

// The skin layout text of a key of the skin file ApSkin.ini ("1,0,0" when it is absent), and
// each key of a section applied to its control (ApplyVisPos).
std::string ApSkinLayout(const char* section, const char* key);
void ApApplySkinLayout(const char* section, std::initializer_list<std::pair<const char*, TControl*>> rows);
