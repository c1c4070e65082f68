// Brimmar's built-in skin: every default picture of its skin store, generated at build time
// from the skin sources in data/skin (ap_pictures.txt) and linked into the program.
#pragma once

#include "builtin_skin.h"

// The built-in picture of a store image, or null when there is none of that name.
const VoBuiltinPicture* VoApFindBuiltinPicture(const char* name);
// All built-in pictures, sorted by name; *count receives their number.
const VoBuiltinPicture* VoApBuiltinPictures(unsigned long* count);
