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
#include <functional>
#include <string>

#include "VoWlLib.h"

// Runs its end once, when the window of a request closes, however it closes (answered,
// cancelled, withdrawn, failed): a request ends with its window.  The end only forgets the
// request's state; what follows from the answer runs after it.
class VoRequestEnds {
 public:
  explicit VoRequestEnds(std::function<void()> end) : end_(std::move(end)) {}
  VoRequestEnds(const VoRequestEnds&) = delete;
  VoRequestEnds& operator=(const VoRequestEnds&) = delete;
  ~VoRequestEnds() {
    if (end_) end_();
  }

 private:
  std::function<void()> end_;
};

// The profile's inner authentication takes a one-time password (a token card) that the
// utility asks for at each connection: a password is spent by the attempt it was given to.
inline bool VoAsksOneTimePassword(const WLANPROFILE& p) {
  return p.nPasswordMode == 0 && ((p.enumAuthenProtocol == VOWL_EAP_PEAP && p.enumTunnel == 6) ||
                                  (p.enumAuthenProtocol == VOWL_EAP_FAST &&
                                   (p.enumTunnel == 6 || p.enumProvisioningTunnel == 6)));
}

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
