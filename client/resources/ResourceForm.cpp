/*
 * Builds the skin picture store from one table, SkinTable.inc, which is expanded several times: as
 * image entries (name, kind, component class) and as skin rows (section, key, target image,
 * whether the row is a position). The constructor creates one component per image entry and gives
 * each its built-in picture, or a framed placeholder when none can be decoded. It then takes the
 * texts read ahead, or reads them in place. LoadSkin walks the rows in table order, applying
 * positions and picture files from VoSkin.ini, so a later row for the same target overrides an
 * earlier one.
 */
#include "ResourceForm.h"

#include <cstring>

#include "SkinLoader.h"
#include "VoCommon.h"
#include "VoDebug.h"
#include "winapi_ext.h"

#if VO_HAVE_BUILTIN_SKIN
#include "builtin_skin.h"
#endif

// The one store instance; the destructor clears it only while it still points at the object being
// destroyed.
TFormResource* FormResource = nullptr;

namespace {

// Each expansion keeps just one kind of table entry, so both arrays follow the table's order
// independently of each other.
const TFormResource::ImageInfo kImages[] = {
#define VO_SKIN_IMAGE(name, kind, cls) {#name, kind},
#define VO_SKIN_ROW(section, key, target, isPos)
#include "SkinTable.inc"
#undef VO_SKIN_IMAGE
#undef VO_SKIN_ROW
};

const TFormResource::SkinRow kRows[] = {
#define VO_SKIN_IMAGE(name, kind, cls)
#define VO_SKIN_ROW(section, key, target, isPos) {section, key, #target, isPos},
#include "SkinTable.inc"
#undef VO_SKIN_IMAGE
#undef VO_SKIN_ROW
};

// A plain picture of the given kind and size for an image whose built-in picture is
// missing: a light frame on the window colour, so that a window still has a shape.
void MakePlaceholder(TPicture* picture, const char* kind) {
  // Icons are 32 pixels square and every other kind is 25; for example, "bmp" gives 25 x 25 = 625
  // pixels.
  const int size = std::strcmp(kind, "ico") == 0 ? 32 : 25;
  TPixelImage img;
  img.Width = img.Height = size;
  img.Pixels.assign(static_cast<size_t>(size) * size, 0xFFE8F3F9u);
  // Draws the frame: row 0 and the last row, then column 0 and the last column of every row; a
  // pixel's index is row * size + column.
  for (int i = 0; i < size; ++i) {
    img.Pixels[i] = img.Pixels[static_cast<size_t>(size - 1) * size + i] = 0xFF9C8A6Eu;
    img.Pixels[static_cast<size_t>(i) * size] = img.Pixels[static_cast<size_t>(i) * size + size - 1] = 0xFF9C8A6Eu;
  }
  TBitmap bmp;
  bmp.SetImage(std::move(img));
  if (std::strcmp(kind, "ico") == 0) {
    TIcon icon;
    icon.Assign(&bmp);
    picture->Assign(&icon);
  } else {
    picture->Assign(&bmp);
  }
}

}  // namespace

// The counts follow the array sizes, so they track the table; the tests expect 255 images and 266
// rows.
int TFormResource::ImageCount() { return static_cast<int>(sizeof(kImages) / sizeof(kImages[0])); }
const TFormResource::ImageInfo& TFormResource::ImageAt(int index) { return kImages[index]; }
int TFormResource::SkinRowCount() { return static_cast<int>(sizeof(kRows) / sizeof(kRows[0])); }
const TFormResource::SkinRow& TFormResource::SkinRowAt(int index) { return kRows[index]; }

void TFormResource::LoadBuiltinPicture(TImage* image, const char* name, const char* kind) {
#if VO_HAVE_BUILTIN_SKIN
  // A picture that throws while decoding is logged, and control falls through to the placeholder.
  if (const VoBuiltinPicture* p = VoFindBuiltinPicture(name)) {
    try {
      // Decoded when first shown: most of these pictures belong to windows not open yet.
      LoadBuiltinSkinPicture(image->GetPicture(), *p);
      return;
    } catch (const Exception& e) {
      DebugPrint(1, "[Stelvon] TFormResource: built-in picture %s cannot be decoded (%s)\n", name,
                 e.Message.c_str());
    }
  }
#endif
  MakePlaceholder(image->GetPicture(), kind);
}

TFormResource::TFormResource(TComponent* AOwner) : TVoSkinStore(AOwner) {
#define VO_SKIN_IMAGE(name, kind, cls)        \
  name = new cls(this);                       \
  name->SetName(#name);                       \
  name->SetAutoSize(true);                    \
  LoadBuiltinPicture(name, #name, kind);
#define VO_SKIN_ROW(section, key, target, isPos)
#include "SkinTable.inc"
#undef VO_SKIN_IMAGE
#undef VO_SKIN_ROW
  // Texts read ahead on another thread are used when available; when no read was started, or it
  // failed, the language file is read on this thread.
  if (!UI_Str.TakeReadAhead()) UI_Str.LoadLanguageStrings();
}

TFormResource::~TFormResource() {
  if (FormResource == this) FormResource = nullptr;
}

std::string TFormResource::SkinFilePath() { return ProgramDir() + "\\VoSkin.ini"; }

void TFormResource::LoadSkin() {
  const VoProfileBatch batch;  // one look at the skin file for all its rows
  const std::string dir = ProgramDir();
  TIniFile ini(dir + "\\VoSkin.ini");
  for (const SkinRow& row : kRows) {
    TImage* image = FindImage(row.target);
    // A position row defaults to "0,0". A picture row whose key is absent reads as empty, and an
    // empty value resolves to an empty path.
    if (row.position) {
      SetSkinPos(image, ini.ReadString(row.section, row.key, "0,0"));
    } else {
      const std::string value = ini.ReadString(row.section, row.key, "");
      LoadSkinImage(image, VoSkinPicturePath(dir, value, row.section, row.key));
    }
  }
}
