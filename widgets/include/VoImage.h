// TVoImage: the skinned image button of both programs.  It shows one of eight picture slots
// (0 normal, 1 pressed or hovered, 3 disabled; 2 and 4-7 only when a caller selects them),
// taken from image components (gsrcImage) or from an image list (gsrcImageList), and tells
// its owner when the mouse enters or leaves it (OnMouseEnter, OnMouseLeave).
#pragma once

#include <string>

#include "vcl.h"

enum TVoImageStyle { gsButton = 0, gsPushButton = 1, gsTabButton = 2 };
enum TVoImageSource { gsrcImageList = 0, gsrcImage = 1 };

class TVoImage : public TImage {
 public:
  using ThisClass = TVoImage;
  explicit TVoImage(TComponent* AOwner);

  // Shows picture `index` and remembers it; an empty slot (or no image list) changes
  // nothing.
  void SetImageIndex(int index);
  int GetImageIndex() const { return imageIndex_; }
  // Stores the list and shows index 0.
  void SetImageList(TImageList* list);
  TImageList* GetImageList() const { return imageList_; }
  // Stores slot 0, copies its picture at once, then shows index 0 (slot 3 instead while the
  // control is disabled and slot 3 is filled).  Storing no image only empties the slot.
  void SetImage0(TImage* image);
  TImage* GetImage0() const { return Image0; }
  // Store or return slot index (0..7); other indices do nothing and give null.  Filling
  // slot 3 of a disabled control shows it, so that a button disabled before its pictures
  // were linked still shows its disabled picture; other slots change nothing shown.
  void SetImage(int index, TImage* image);
  TImage* GetImage(int index) const;

  void Loaded() override;
  void SetEnabled(bool v) override;
  // Disabled and showing slot 3 (image 3 of its list); without one the view greys the picture.
  bool ShowsDisabledPicture() const override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void CMMouseEnter(TMessage& Message);
  void CMMouseLeave(TMessage& Message);

  VCL_PROPERTY(int, ImageIndex, GetImageIndex, SetImageIndex);
  VCL_PROPERTY(TImageList*, ImageList, GetImageList, SetImageList);

  // The eight slots.  Slot 0 is written through SetImage0 (or the property of the same
  // meaning below); the others are stored directly.
  TImage* Image0 = nullptr;
  TImage* Image1 = nullptr;
  TImage* Image2 = nullptr;
  TImage* Image3 = nullptr;
  TImage* Image4 = nullptr;
  TImage* Image5 = nullptr;
  TImage* Image6 = nullptr;
  TImage* Image7 = nullptr;
  TVoImageStyle ImageStyle = gsButton;
  TVoImageSource ImageSource = gsrcImageList;
  bool MouseOverEffect = false;
  // The mouse is over the control.
  bool bMouseInside = false;
  // OnMouseEnter and OnMouseLeave are the control's (TControl) events; they fire only while
  // the button is enabled.

 protected:
  void DispatchBuiltIn(TMessage& Message) override;

 private:
  void StoreSlot(int index, TImage* image);
  // Slots serve when chosen, and also when no image list was given (a button whose pictures
  // were put in slots with the source left at its default).
  bool UsesSlots() const;
  // A disabled control with the slot source shows slot 3 when it is filled.
  void ShowDisabledPicture();

  // True when the control shows slot `index` copied from the slot's picture as it still is,
  // its own picture untouched since: copying it again would change nothing.
  bool ShowsSlotUnchanged(int index, const TImage* slot) const;

  TImageList* imageList_ = nullptr;
  int imageIndex_ = 0;
  struct Shown {
    int index = -1;
    const TPicture* from = nullptr;
    uint64_t fromChanges = 0;
    uint64_t ownChanges = 0;
  } shown_;
};

// A push button on `parent`, owned by `owner`: slot pictures from image components, a hand
// cursor and its hint shown.  Pictures, hint and OnClick are the caller's.
TVoImage* NewVoPushButton(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width,
                          int height);

// A transparent label on `parent`, owned by `owner`, sized to its text (empty by default).
TLabel* NewTextLabel(TComponent* owner, TWinControl* parent, const char* name, int left, int top,
                     const std::string& text = "");
