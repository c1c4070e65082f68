/*
 * Creates the hidden form named FormResource that holds the skin's images; its OnCreate loads the
 * skin and shows a failed load in the application's exception display.
 */
#include "SkinStore.h"

#include "VoCommon.h"

TVoSkinStore::TVoSkinStore(TComponent* AOwner) : TForm(AOwner) {
  SetName("FormResource");
  SetVisible(false);
  OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
}

void TVoSkinStore::FormCreate(TObject*) {
  try {
    LoadSkin();
  } catch (Exception& e) {
    Application->ShowException(&e);
  }
}

// Null when no component has that name or when it is not an image.
TImage* TVoSkinStore::FindImage(const std::string& name) const { return dynamic_cast<TImage*>(FindComponent(name)); }
TImage* TVoSkinStore::FindImage(const char* name) const { return dynamic_cast<TImage*>(FindComponent(name)); }

std::string TVoSkinStore::ProgramDir() {
  std::string dir = VoExeDir();
  // The guard keeps pop_back off an empty string, which stays empty.
  if (!dir.empty()) dir.pop_back();
  return dir;
}
