// TFrameBase: the base of every page shown inside a skinned window (both programs).  A
// window hands the display from one page to the next with OnLeavePage (may the page be
// left?) and OnEnterPage (the page is now shown).
#pragma once

#include "vcl.h"

class TFrameBase : public TFrame {
 public:
  using ThisClass = TFrameBase;
  explicit TFrameBase(TComponent* AOwner);

  // The page has become the shown page.  The base does nothing.
  virtual void OnEnterPage();
  // Whether the page may be left (false keeps it shown).  The base says yes.
  virtual bool OnLeavePage();

  // The page's background: at 0,0, sized to its picture, transparent.
  TImage* ImgBackground;
};

// Shows page in front of the other controls of its window and hides every other page
// (TFrameBase) of that window: the pages lie on top of each other and draw no background of
// their own, so a page that were only covered would show through.  Nothing for null.
void VoShowPageAlone(TFrameBase* page);

// The page background colour of the skinned windows.
constexpr TColor VoSkinBackgroundColor = 0xF9F3E8;

extern TFrameBase* FrameBase;
