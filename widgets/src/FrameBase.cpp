/*
 * Gives each page frame an auto-sized 400 by 172 body with a transparent background image and the
 * skin colour, page hooks that do nothing and always let the user leave, and a way to show one
 * page over its siblings.
 */
#include "FrameBase.h"

TFrameBase* FrameBase = nullptr;

TFrameBase::TFrameBase(TComponent* AOwner) : TFrame(AOwner) {
  SetAutoSize(true);
  SetTabStop(true);
  SetBounds(0, 0, 400, 172);
  ImgBackground = new TImage(this);
  ImgBackground->SetName("ImgBackground");
  ImgBackground->SetParent(this);
  ImgBackground->SetBounds(0, 0, 400, 172);
  ImgBackground->SetAutoSize(true);
  ImgBackground->SetTransparent(true);
  SetColor(VoSkinBackgroundColor);
}

void TFrameBase::OnEnterPage() {}
bool TFrameBase::OnLeavePage() { return true; }

void VoShowPageAlone(TFrameBase* page) {
  if (!page) return;
  page->SetVisible(true);
  page->BringToFront();
  // Only sibling frames of this base are hidden; other controls on the parent keep their
  // visibility.
  if (TWinControl* parent = page->GetParent())
    for (TControl* c : parent->ChildControls())
      if (c != page && dynamic_cast<TFrameBase*>(c)) c->SetVisible(false);
}
