// One question the credential prompt asks: a connection's one-time password (or its single
// sign-on's) or the server's password change.  The asker keeps the record; the prompt is
// filled from it when it opens, never from what an earlier question left in the prompt, and
// its answer goes to this record alone.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "VoWlLib.h"

struct VoCredentialQuestion {
  // The server asks for a new password (else a connection asks for its credentials).
  bool newPassword = false;
  // The identity shown (the profile's).
  std::string identity;
  // The profile the question is asked for (its EAP method chooses a connection's texts).
  WLANPROFILE profile{};
  // The answer, set when the user confirms.
  std::string answerIdentity;
  std::string answerPassword;

  // Forgets the secrets it holds (the answer, the profile's password).
  void Wipe() {
    std::fill(answerPassword.begin(), answerPassword.end(), '\0');
    answerPassword.clear();
    memset(profile.chPassword, 0, sizeof(profile.chPassword));
  }
};
