// Loading skin pictures and positions from a skin file's values.  Shared by the client's
// skin store and the access-point utility's.
#pragma once

#include <string>

class TImage;
class TControl;
class TPicture;
struct VoBuiltinPicture;

// Loads a picture built into the program, decoded when first shown: its kind and images'
// sizes come from the program's table, so that nothing of the pictures no window shows is
// read.  An unknown kind raises EInvalidGraphic.
void LoadBuiltinSkinPicture(TPicture* picture, const VoBuiltinPicture& builtin);

// Loads the picture file at path into the image when path is not empty and names an
// existing file (FileExist); otherwise the picture stays and a level-1 debug line names
// the missing file.  A file that exists but cannot be loaded as a picture leaves the
// picture as it was, logs at level 1 and passes the picture loader's error to the caller.
void LoadSkinImage(TImage* image, const std::string& path);

// Sets the image's Left and Top from a position text "left,top" (read as "%d,%d" on at most
// its first 31 characters); a text that does not give two integers sets 0 and 0.
void SetSkinPos(TControl* image, const std::string& text);
// The parse behind SetSkinPos: false (and 0, 0) when the text does not give two integers.
// A number outside the 32-bit range makes the text unreadable.
bool VoParseSkinPos(const std::string& text, int* left, int* top);

// The full path of a picture value: dir + "\" + value, written with '/' for every separator
// (the file functions take both; a message shows one path with one separator).  A value that is an absolute path or
// has a ".." component would name a file outside the program directory: it is refused with
// a level-1 debug line naming the section and key, and the result is "".  An empty value
// gives "".
std::string VoSkinPicturePath(const std::string& dir, const std::string& value, const char* section,
                              const char* key);
