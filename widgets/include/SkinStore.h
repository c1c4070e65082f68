// TVoSkinStore: the hidden window both programs keep their skin pictures on, one image
// component a picture.  Each program's store (TFormResource) builds its own images and texts
// and reads its own skin file; the steps they share are here.
#pragma once

#include <string>

#include "vcl.h"

class TVoSkinStore : public TForm {
 public:
  // Named "FormResource", never shown; its creation event loads the skin.
  explicit TVoSkinStore(TComponent* AOwner);

  // The creation handler: LoadSkin.  A picture file that cannot be loaded stops the skin at
  // that row; the error goes to the application's error box, the store keeps what was
  // applied before it and start-up goes on.
  void FormCreate(TObject* Sender);
  // Applies the program's skin file; the loader's error passes to the caller.
  virtual void LoadSkin() = 0;

  // The store image of a component name, or null.
  TImage* FindImage(const std::string& name) const;
  TImage* FindImage(const char* name) const;
  // The program directory without its trailing separator (the skin file and its pictures
  // are named from it).
  static std::string ProgramDir();
};
