// TFormResource: Brimmar's hidden store of skin pictures and its text table.  Created
// before every visible window; the windows take their pictures (by image name) and texts
// (m_UIStr) from the one instance FormResource.
#pragma once

#include <string>

#include "ApUistr.h"
#include "SkinStore.h"
#include "VoImage.h"
#include "vcl.h"

class TFormResource : public TVoSkinStore {
 public:
  using ThisClass = TFormResource;
  // Builds the 69 images with their built-in pictures, then fills m_UIStr from the
  // language file; the creation event then loads the skin.
  explicit TFormResource(TComponent* AOwner);
  ~TFormResource() override;

  // Applies "<program directory>\ApSkin.ini"; the loader's error passes to the caller.
  void LoadSkin() override;

#define VO_AP_SKIN_IMAGE(name, kind, cls) cls* name = nullptr;
#define VO_AP_SKIN_ROW(section, key, image)
#include "ApSkinTable.inc"
#undef VO_AP_SKIN_IMAGE
#undef VO_AP_SKIN_ROW

  CUISTR m_UIStr;

  struct ImageInfo {
    const char* name;
    const char* kind;  // "jpg", "ico" or "bmp"
  };
  struct SkinRow {
    const char* section;
    const char* key;
    const char* image;
  };
  static int ImageCount();
  static const ImageInfo& ImageAt(int index);
  static int SkinRowCount();
  static const SkinRow& SkinRowAt(int index);
  // "<program directory>\ApSkin.ini" (the skin file; the windows read their layout keys
  // from it too).
  static std::string SkinFilePath();
};

extern TFormResource* FormResource;

// The text table of the store; an empty one while there is no store (before it is made and
// after it is gone).
const CUISTR& ApTexts();
