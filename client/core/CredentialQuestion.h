// One question the credential prompt asks: a connection's one-time password (or its single
// sign-on's) or the server's password change.  The asker keeps the record; the prompt is
// filled from it when it opens, never from what an earlier question left in the prompt, and
// its answer goes to this record alone.  It holds what the question needs and no more: the
// method, whose question it is (profile name, network name, identity) and the link it
// belongs to; no copy of the profile's keys.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "VoWlLib.h"

struct VoCredentialQuestion {
  // The server asks for a new password (else a connection asks for its credentials).
  bool newPassword = false;
  // The profile's EAP method (enumAuthenProtocol; it chooses a connection's texts).
  uint32_t method = 0;
  // Whose question it is: the profile's name and network name, and the identity shown.
  std::string profileName;
  std::string ssid;
  std::string identity;
  // The link it belongs to: the number of the program's apply that made the attempt which
  // asked (a password change), 0 for a connection's question (its attempt is not made yet).
  uint32_t link = 0;
  // The answer, set when the user confirms.
  std::string answerIdentity;
  std::string answerPassword;

  // Fills whose question it is from a profile record.
  void From(const WLANPROFILE& p) {
    method = p.enumAuthenProtocol;
    profileName.assign(p.strProfileName, strnlen(p.strProfileName, sizeof(p.strProfileName)));
    ssid.assign(reinterpret_cast<const char*>(p.SSID.Ssid), std::min<size_t>(p.SSID.SsidLength, sizeof(p.SSID.Ssid)));
    identity.assign(p.chID, strnlen(p.chID, sizeof(p.chID)));
  }
  // The question is about this profile (the same name and network name).
  bool IsFor(const WLANPROFILE& p) const {
    return profileName == std::string(p.strProfileName, strnlen(p.strProfileName, sizeof(p.strProfileName))) &&
           ssid == std::string(reinterpret_cast<const char*>(p.SSID.Ssid),
                               std::min<size_t>(p.SSID.SsidLength, sizeof(p.SSID.Ssid)));
  }

  // Forgets what it holds, secrets first: the answer (identity and password), then whose
  // question it was.  Run however the question ends.
  void Wipe() {
    for (std::string* s : {&answerPassword, &answerIdentity, &identity}) {
      std::fill(s->begin(), s->end(), '\0');
      s->clear();
    }
    profileName.clear();
    ssid.clear();
    method = 0;
    link = 0;
    newPassword = false;
  }
};
