#include "SkinLoader.h"

#include <cctype>
#include <climits>
#include <cstring>

#include "VoCommon.h"
#include "builtin_skin.h"
#include "VoDebug.h"
#include "vcl.h"

void SetSkinPos(TControl* image, const std::string& text) {
  if (!image) return;
  int left = 0, top = 0;
  VoParseSkinPos(text, &left, &top);
  image->Left = left;
  image->Top = top;
}

std::string VoSkinPicturePath(const std::string& dir, const std::string& value, const char* section,
                              const char* key) {
  if (value.empty()) return {};
  bool outside = value[0] == '\\' || value[0] == '/' ||
                 (value.size() >= 2 && std::isalpha(static_cast<unsigned char>(value[0])) && value[1] == ':');
  // A ".." component anywhere ("..", "a\..\b", "a/..").
  size_t start = 0;
  while (!outside && start <= value.size()) {
    size_t end = value.find_first_of("\\/", start);
    if (end == std::string::npos) end = value.size();
    if (value.compare(start, end - start, "..") == 0) outside = true;
    start = end + 1;
  }
  if (outside) {
    DebugPrint(1, "%s LoadSkin: [%s] %s = %s names a file outside the program directory; refused\n",
               VoDebug_ProgramTag(), section ? section : "", key ? key : "", value.c_str());
    return {};
  }
  // Written with one separator, so that the path a message shows reads as one path; the
  // file functions take either.
  std::string path = dir + "/" + value;
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

void LoadBuiltinSkinPicture(TPicture* picture, const VoBuiltinPicture& builtin) {
  TGraphicKind kind;
  if (std::strcmp(builtin.kind, "jpg") == 0) {
    kind = gkJpeg;
  } else if (std::strcmp(builtin.kind, "bmp") == 0) {
    kind = gkBitmap;
  } else if (std::strcmp(builtin.kind, "ico") == 0) {
    kind = gkIcon;
  } else {
    throw EInvalidGraphic(std::string("Unknown picture kind ") + builtin.kind);
  }
  // The list is only read during the load: one list's room serves every picture.
  static thread_local std::vector<TGraphicSize> sizes;
  sizes.clear();
  sizes.reserve(builtin.imageCount);
  for (unsigned long i = 0; i < builtin.imageCount; ++i)
    sizes.push_back(TGraphicSize{builtin.imageSizes[i].width, builtin.imageSizes[i].height});
  // The built-in bytes stay in the program for the whole run: they are not copied.  The
  // start-up JPEG pictures carry their decoded pixels too: copied when needed, not decoded.
  VclSetBuiltinPictureBlock(builtin.blockBegin, builtin.blockEnd);
  picture->LoadFromStaticMemoryOnDemand(builtin.data, builtin.size, kind, sizes, builtin.pixels);
}

void LoadSkinImage(TImage* image, const std::string& path) {
  if (!image || path.empty()) return;
  if (!FileExist(path)) {
    DebugPrint(1, "%s LoadSkinImage: %s not found; the built-in picture stays\n", VoDebug_ProgramTag(),
               path.c_str());
    return;
  }
  // Decode into a picture of its own first, so that a file that fails leaves the image's
  // picture untouched.
  TPicture picture;
  try {
    picture.LoadFromFile(path);
  } catch (const Exception& e) {
    DebugPrint(1, "%s LoadSkinImage: %s cannot be loaded (%s); the built-in picture stays\n",
               VoDebug_ProgramTag(), path.c_str(), e.Message.c_str());
    throw;
  }
  image->Picture->Assign(&picture);
}
