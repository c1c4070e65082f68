// The Wi-Fi Direct side of the simulated driver: the own device, the peers a scan finds,
// groups started and left, and the status records handed to the client one at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "world.h"

namespace vosim {

// A status record joins the queue and the client's status event is signalled.
void P2pQueue(World& w, const WIFIDIRECT_STATUS& st);
// The oldest record not handed out yet; false when there is none.
bool P2pPop(World& w, WIFIDIRECT_STATUS& out);
// Status records wait for the client to read them.
bool P2pPending(const World& w);
// Runs one command record; the result of VOWL_SetWifiDirectWpseConfig.
int P2pCommand(World& w, const WIFIDIRECT_WPSE_PROFILE& cmd);
// Switches Wi-Fi Direct off in the driver: groups are left, the switch is stored.
int P2pDisable(World& w);
// The driver's start of Wi-Fi Direct for a client: Wi-Fi Direct comes up again when its
// stored switch (the Wi-Fi Direct flag) is on and a device name is stored, as the client
// left it when it ended (its exit turns Wi-Fi Direct off without clearing the switch).
// False when it could not be stored on (it stays off).
bool P2pRestore(World& w);
void P2pFillControl(World& w, WIFIDIRECT_SETTING& out);
// The group owner's default pass phrase, made (8 random letters and digits) and stored on
// first use.  *kept (when given) is false when a new one could not be stored: it serves the
// caller this once.
std::string P2pDefaultPassphrase(World& w, bool* kept = nullptr);
// The WPS methods a configuration-methods word allows, as a map of the WpsMethod values.
// own: the word is the own capability code (bit 0 push button, bit 1 display, bit 2 keypad),
// else a peer's WPS configuration methods.
uint32_t P2pCapabilityMap(uint32_t configMethod, bool own);
// The Wi-Fi Direct address of the selected adapter (as the client derives it from the
// adapter's address and the operation mode).
Mac P2pOwnMac(const World& w);
// Text drawn from letters and digits.
std::string P2pRandomText(size_t n);
// A passphrase the group owner accepts: 8..63 bytes, or 64 hexadecimal digits.
bool P2pPassphraseValid(const std::string& key);

// Shared with the connecting side (p2p_link.cpp).
WIFIDIRECT_STATUS P2pEvent(uint8_t code);
// Work on the library's clock, dropped when the Wi-Fi Direct state changed in between.
void P2pLater(World& w, uint32_t ms, std::function<void(World&)> fn);
// The own group as a group-list record (event 6).
void P2pQueueGroup(World& w);
// The peer found by the last scan (or asking for a connection) with this address, else -1.
int P2pFoundByMac(const World& w, const uint8_t* mac);

// Where the peers are (World::P2pRun::memberOf): a member of the group this device owns.
constexpr int kP2pOwnGroup = -2;
// Takes the peers' places from the scenario when it has changed since.
void P2pPlacePeers(World& w);
// The peer runs no group and is in none.
bool P2pPeerFree(World& w, int peer);
// The peer is in the group this device is in (its owner, or a member with this device).
bool P2pInOwnGroup(World& w, int peer);
// The peer joins a group: the one this device owns (kP2pOwnGroup) or a peer's; in the group
// this device is in, it follows the members listed before it.
void P2pJoinGroup(World& w, int peer, int owner);

// The device is back to no group: the group it formed, was forming or was in is forgotten
// with its WPS run, link and members (work scheduled for it is dropped).  Every way out of
// a group goes through here: leaving it, switching Wi-Fi Direct off, a failed attempt.
// False when the lease's reset could not be stored.
bool P2pNoGroup(World& w);
// Group-owner negotiation with a peer (index into scenario.peers), asked by the client or
// started by the peer itself: 2 s later the result (event 3) or the failure.
void P2pNegotiate(World& w, int peer, uint32_t method, const char* pin8, const std::string& ssid, int intent,
                  uint32_t askedChannel);

// ---- Connecting (p2p_link.cpp) --------------------------------------------------------
// The WPS run, the group's link and its addresses are forgotten.
void P2pLinkReset(World& w);
// An attempt to form a group failed (negotiation refused, a WPS exchange that failed, the
// group not up in time): the device is back to no group, and the client is told with the
// events a real driver sends: WPS failed (4) when the exchange ran, the own device alone
// (6) when it had been told a role, and the error (21) with its code.
void P2pFormationFailed(World& w, uint32_t code);
// After a negotiation: the group must be up in time, else the attempt fails (code 4).
void P2pAwaitGroup(World& w);
// A peer invited into the group this device is in: it answers after a moment and joins
// (the group list with it, then the success marker), or refuses (error 7; the group stays).
// method 0: it runs WPS with the group's owner, another device.  Else this device owns the
// group and its registrar runs WPS with the peer by this method: the peer's user types a PIN
// this device shows (display) before; a PIN entered here must be the one the peer shows, or
// the exchange fails (events 4 and 21 with code 3; the group stays).
void P2pInvite(World& w, int peer, uint32_t method = 0, const char* pin8 = nullptr);
// The PIN shown to a peer that asked for one: its user types the latest PIN shown to it a
// few seconds later, and the peer starts the negotiation with it (display method) while this
// device still shows it that PIN.
void P2pPinShown(World& w, int peer, const char* pin8);
// The peer that asked for a PIN and waits for one, with this address (null: the latest to
// ask), else -1.
int P2pPinAsker(World& w, const uint8_t* mac);
// The PIN shown to the peer (-1: to every peer) is withdrawn: nothing joins with it; the
// peer's user who types it is refused (turned away, to ask again, while this device is busy).
void P2pWithdrawPin(World& w, int peer);
// The peer went out of reach this session.
bool P2pGone(const World& w, int peer);
// The peer goes out of reach: its request, PIN and place in any group go with it; a
// negotiation or group with it under way fails, the group this device is in goes on without
// it (or ends with it), and the client sees the devices around without it.
void P2pPeerGoes(World& w, int peer);
// The peer leaves the group this device is in (it stays in reach).
void P2pPeerLeavesGroup(World& w, int peer);
// The peer joined the group this device is in: it leaves it again after its LeaveGroupMs.
void P2pJoined(World& w, int peer);
// The peer, asked to connect with the enter-PIN method but without a PIN, asks this device
// for a connection with its display method (event 11): the client's connect page then takes
// the PIN the user types.
void P2pAskForPin(World& w, int peer);
// An error event (21) with its code, parameter and configuration methods.
void P2pQueueError(World& w, uint32_t code, uint32_t param, uint16_t configMethod);
// The own group is up: its list, the DHCP server of an owner, whether the station link can
// be shared (cross-connection), the address due and the success marker; the connections asked
// for while it formed follow (P2pAnswer).
void P2pGroupUp(World& w);
// The group being formed ended without this device owning one: the peers whose connections
// waited for it ask again once the device is free.
void P2pAnswersWithoutGroup(World& w);
// Wi-Fi Direct is switched on: the scenario's peers that ask for a connection or an ad hoc
// link, and the driver's timed mode switches and certification-test marker, are scheduled.
void P2pScheduleRequests(World& w);
// A persistent group's entry as the driver hands it out with event 12 (bytes 4.. of the
// record) and takes it back to delete it.
struct P2pPersistentEntry {
  uint8_t mac[6];      // the peer
  uint8_t rsv[2];
  uint32_t ssidLength;
  char ssid[32];
};
// The stored persistent group with the peer of this address, else -1.
int P2pPersistentIndex(const World& w, const uint8_t* mac);
// Event 12: the reinvocation of the persistent group with this peer failed.
void P2pQueuePersistentFailure(World& w, const Peer& p);
// VOWL_DeleteWifiDirectWpsePerstEntry: 1 when the entry was stored and is deleted.
int P2pDeletePersistent(World& w, const void* entry);
// A WPS run with the negotiated peer (VOWL_SetWPSMode); false when the mode is not for it.
bool P2pWpsStart(World& w, const WPS_MODE& mode);
// The client connects with the credential of a finished WPS run (the block at byte 8 of
// the event).
int P2pConnectCredential(World& w, ULONG connectParam, const void* block);
// The group's addresses: 1, -31 while none is given yet, 0 without a group.
// A group-owner negotiation runs: it was started and its result is still due.
bool P2pNegotiating(const World& w);

int P2pGetIp(World& w, WIFIDIRECT_IP_INFO& out);
int P2pSetIp(World& w, const BYTE* ip4);
// The adapter's link while it is in a Wi-Fi Direct group outside the concurrent mode: the
// group's SSID, connected; false (nothing filled) otherwise.
bool P2pFillLinkStatus(World& w, WLAN_STATUS& st, const WLAN_STATUS_QUERY& q);
// The group's addresses: the own device's and the other's (the owner is .1, a client its
// lease's address, passing over the addresses the group's members hold; the range is the
// sharing's while the own group's DHCP server follows it).
void P2pGroupAddresses(const World& w, uint8_t* own, uint8_t* other);
// The host number of the station link's address (192.168.1.x), after its renewals.
uint8_t StationHost(const World& w);
// VOWL_RenewIPAddr: a fresh lease on the current link (a Wi-Fi Direct client's group, else
// the station's network); 0 without a link.
int P2pRenewAddress(World& w);
// VOWL_EnableDhcpServer / VOWL_DisableDhcpServer: the own group's DHCP server and its range.
int P2pDhcpServer(World& w, bool on, bool sharing);
// Connection sharing of the station link as the system keeps it (a file of the state
// directory, shared by every program of the simulation).  A damaged line of the file is set
// aside (the user told) and counts as off.
bool P2pSharing(World& w);
bool P2pSetSharing(bool on);

}  // namespace vosim
