// TFormResource: the client's hidden store of skin pictures and its text table.  Created
// before every other window; every window takes its pictures (by image name) and its texts
// (UI_Str) from the one instance FormResource.
#pragma once

#include <string>

#include "SkinStore.h"
#include "Uistr.h"
#include "VoImage.h"
#include "vcl.h"

class TFormResource : public TVoSkinStore {
 public:
  using ThisClass = TFormResource;
  // Builds the 255 images with their built-in pictures and fills UI_Str from the language
  // file; the creation event then loads the skin.
  explicit TFormResource(TComponent* AOwner);
  ~TFormResource() override;

  // Reads "<program directory>\VoSkin.ini" and applies its rows in order.  The loader's
  // error (a picture file that cannot be loaded) passes to the caller.
  void LoadSkin() override;

  // The images, one member per component name.
#define VO_SKIN_IMAGE(name, kind, cls) cls* name = nullptr;
#define VO_SKIN_ROW(section, key, target, isPos)
#include "SkinTable.inc"
#undef VO_SKIN_IMAGE
#undef VO_SKIN_ROW

  CUISTR UI_Str;

  // The table of the store, for code that walks it.
  struct ImageInfo {
    const char* name;
    const char* kind;  // "jpg", "ico" or "bmp"
  };
  struct SkinRow {
    const char* section;
    const char* key;
    const char* target;
    bool position;
  };
  static int ImageCount();
  static const ImageInfo& ImageAt(int index);
  static int SkinRowCount();
  static const SkinRow& SkinRowAt(int index);
  // The skin file's path: the program directory without its trailing separator, then
  // "\VoSkin.ini".
  static std::string SkinFilePath();

 private:
  void LoadBuiltinPicture(TImage* image, const char* name, const char* kind);
};

extern TFormResource* FormResource;
