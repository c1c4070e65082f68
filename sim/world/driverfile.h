// The simulated adapter's driver file: "<system directory>/drivers/<file name>", carrying
// the driver's version.  Written once; an existing file is left as it is.
#pragma once

#include <string>

void VosimEnsureDriverFile(const std::string& fileName, const std::string& version);
// The full path of that file ("" when the name is not a plain file name or the system
// directory is unknown).
std::string VosimDriverFilePath(const std::string& fileName);
