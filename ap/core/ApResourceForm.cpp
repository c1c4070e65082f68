/*
 * Keeps the pictures and texts that the windows share. The constructor makes each image listed in
 * ApSkinTable.inc, loads its built-in picture, and then loads the language texts; LoadSkin later
 * replaces pictures using the rows of ApSkin.ini. The same include file expands into the image
 * table, the row table and the class members under different macro definitions, so all three list
 * the same entries. ApTexts hands out the text table, or an empty one while there is no store.
 */
#include "ApResourceForm.h"

#include "ApBuiltinSkin.h"
#include "SkinLoader.h"
#include "VoCommon.h"
#include "VoDebug.h"
#include "winapi_ext.h"

TFormResource* FormResource = nullptr;

const CUISTR& ApTexts() {
  static const CUISTR empty;
  // The static empty table gives a valid reference before the store exists and after the
  // destructor has cleared the pointer.
  return FormResource ? FormResource->m_UIStr : empty;
}

namespace {

// Each image line expands to {name, kind}, and each row line expands to nothing; kRows below does
// the reverse.
const TFormResource::ImageInfo kImages[] = {
#define VO_AP_SKIN_IMAGE(name, kind, cls) {#name, kind},
#define VO_AP_SKIN_ROW(section, key, image)
#include "ApSkinTable.inc"
#undef VO_AP_SKIN_IMAGE
#undef VO_AP_SKIN_ROW
};

const TFormResource::SkinRow kRows[] = {
#define VO_AP_SKIN_IMAGE(name, kind, cls)
#define VO_AP_SKIN_ROW(section, key, image) {section, key, #image},
#include "ApSkinTable.inc"
#undef VO_AP_SKIN_IMAGE
#undef VO_AP_SKIN_ROW
};

void LoadBuiltinPicture(TImage* image, const char* name) {
  const VoBuiltinPicture* p = VoApFindBuiltinPicture(name);
  // A missing or undecodable built-in picture is only logged; the image stays empty, and a skin
  // row may still fill it later.
  if (!p) {
    DebugPrint(1, "[ApCfg] TFormResource: no built-in picture %s\n", name);
    return;
  }
  try {
    LoadBuiltinSkinPicture(image->GetPicture(), *p);
  } catch (const Exception& e) {
    DebugPrint(1, "[ApCfg] TFormResource: built-in picture %s cannot be decoded (%s)\n", name, e.Message.c_str());
  }
}

}  // namespace

int TFormResource::ImageCount() { return static_cast<int>(sizeof(kImages) / sizeof(kImages[0])); }
const TFormResource::ImageInfo& TFormResource::ImageAt(int index) { return kImages[index]; }
int TFormResource::SkinRowCount() { return static_cast<int>(sizeof(kRows) / sizeof(kRows[0])); }
const TFormResource::SkinRow& TFormResource::SkinRowAt(int index) { return kRows[index]; }

std::string TFormResource::SkinFilePath() { return ProgramDir() + "\\ApSkin.ini"; }

TFormResource::TFormResource(TComponent* AOwner) : TVoSkinStore(AOwner) {
#define VO_AP_SKIN_IMAGE(name, kind, cls) \
  name = new cls(this);                   \
  name->SetName(#name);                   \
  name->SetAutoSize(true);                \
  LoadBuiltinPicture(name, #name);
#define VO_AP_SKIN_ROW(section, key, image)
#include "ApSkinTable.inc"
#undef VO_AP_SKIN_IMAGE
#undef VO_AP_SKIN_ROW
  m_UIStr.LoadLanguageStrings();
}

TFormResource::~TFormResource() {
  // The global is cleared only when it still points to this instance, so destroying another
  // instance leaves it alone.
  if (FormResource == this) FormResource = nullptr;
}

void TFormResource::LoadSkin() {
  const std::string dir = ProgramDir();
  // No program directory: the skin file would be looked for elsewhere; the built-in
  // pictures stay.
  if (dir.empty()) return;
  const VoProfileBatch batch;  // one look at the skin file for all its rows
  TIniFile ini(dir + "\\ApSkin.ini");
  for (const SkinRow& row : kRows) {
    // A row with no value in the file is read as an empty string, and VoSkinPicturePath resolves
    // it together with the row's section and key.
    const std::string value = ini.ReadString(row.section, row.key, "");
    // Absolute values and values with ".." are refused: they would name a file outside
    // the program directory.
    LoadSkinImage(FindImage(row.image), VoSkinPicturePath(dir, value, row.section, row.key));
  }
}
