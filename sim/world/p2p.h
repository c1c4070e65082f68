// The Wi-Fi Direct side of the simulated driver: the own device, the peers a scan finds,
// groups started and left, and the status records handed to the client one at a time.
#pragma once

#include <cstdint>
#include <string>

#include "world.h"

namespace vosim {

// A status record joins the queue and the client's status event is signalled.
void P2pQueue(World& w, const WIFIDIRECT_STATUS& st);
// The oldest record not handed out yet; false when there is none.
bool P2pPop(World& w, WIFIDIRECT_STATUS& out);
// Runs one command record; the result of VOWL_SetWifiDirectWpseConfig.
int P2pCommand(World& w, const WIFIDIRECT_WPSE_PROFILE& cmd);
// Switches Wi-Fi Direct off in the driver: groups are left, the switch is stored.
int P2pDisable(World& w);
void P2pFillControl(World& w, WIFIDIRECT_SETTING& out);
// The group owner's default pass phrase, made (8 random letters and digits) and stored on
// first use.
std::string P2pDefaultPassphrase(World& w);
// The WPS methods a configuration-methods word allows, as a map of the WpsMethod values.
// own: the word is the own capability code (bit 0 push button, bit 1 display, bit 2 keypad),
// else a peer's WPS configuration methods.
uint32_t P2pCapabilityMap(uint32_t configMethod, bool own);
// The Wi-Fi Direct address of the selected adapter.
Mac P2pOwnMac(const World& w);
// Text drawn from letters and digits.
std::string P2pRandomText(size_t n);
// A passphrase the group owner accepts: 8..63 bytes, or 64 hexadecimal digits.
bool P2pPassphraseValid(const std::string& key);

}  // namespace vosim
