// A program directory of its own for a test of Brimmar: the executable's path points into
// it, and files are written beside it.
#pragma once

#include "VoTestDir.h"

class ApTestDir : public VoTestDir {
 public:
  ApTestDir() : VoTestDir("vo-ap-test", "Brimmar.exe") {}
};
