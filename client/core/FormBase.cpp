#include "FormBase.h"

#include <cfenv>
#include <vector>

#include "Urect2rgn.h"
#include "VoCommon.h"
#include "VoDebug.h"

TFormBase* FormBase = nullptr;

TFormBase::TFormBase(TComponent* AOwner) : TForm(AOwner) {
  // Floating-point exceptions stay masked for every skinned window.
  fedisableexcept(FE_ALL_EXCEPT);
  SetAutoSize(true);
  Scaled = false;
  GetFont()->SetName("Tahoma");
  GetFont()->SetHeight(-11);
  SetClientWidth(400);
  SetClientHeight(218);

  ImgBackground = new TImage(this);
  ImgBackground->SetName("ImgBackground");
  ImgBackground->SetParent(this);
  ImgBackground->SetBounds(0, 0, 400, 218);
  ImgBackground->SetAutoSize(true);
  ImgBackground->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
    ImgBackgroundMouseDown(s, b, sh, x, y);
  };
  ImgBackground->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { ImgBackgroundMouseMove(s, sh, x, y); };

  lblCaptionText = new TLabel(this);
  lblCaptionText->SetName("lblCaptionText");
  lblCaptionText->SetParent(this);
  lblCaptionText->SetAutoSize(false);
  lblCaptionText->SetBounds(16, 8, 353, 17);
  lblCaptionText->SetAlignment(taCenter);
  lblCaptionText->SetTransparent(true);
  lblCaptionText->OnMouseDown = ImgBackground->OnMouseDown;
  lblCaptionText->OnMouseMove = ImgBackground->OnMouseMove;

  pCurFrame = nullptr;
  SetColor(VoSkinBackgroundColor);
}

COLORREF TFormBase::ReadColorKey() {
  const int32_t red = ReadIniInteger("Transparency_Color_Key", "Red", 255, ".ini");
  const int32_t green = ReadIniInteger("Transparency_Color_Key", "Green", 0, ".ini");
  const int32_t blue = ReadIniInteger("Transparency_Color_Key", "Blue", 0, ".ini");
  return static_cast<COLORREF>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}

void TFormBase::ShapeWindow(COLORREF key) {
  // The background lies at 0,0 of a borderless window: picture coordinates are window
  // coordinates.
  const TPixelImage pixels = ImgBackground->GetPicture()->Render();
  const int n = VoCountRegionRects(pixels.Pixels.data(), pixels.Width, pixels.Height, key);
  std::vector<RECT> rects(static_cast<size_t>(n));
  VoFillRegionRects(pixels.Pixels.data(), pixels.Width, pixels.Height, rects.data(), n, key);
  // The region builder's error passes to the caller: the window cannot be created.
  HRGN region = RectsToRegion(static_cast<DWORD>(n - 1), rects.data());
  if (region) SetWindowRgn(GetHandle(), region, TRUE);
}

void TFormBase::FormCreate(TObject*) {
  HWND hWnd = GetHandle();
  SetWindowLongA(hWnd, GWL_STYLE, static_cast<LONG>(static_cast<DWORD>(GetWindowLongA(hWnd, GWL_STYLE)) & 0xFF33FFFFu));
  ShapeWindow(ReadColorKey());
}

void TFormBase::ImgBackgroundMouseDown(TObject*, TMouseButton, TShiftState Shift, int X, int Y) {
  if (Shift.Contains(ssLeft)) {
    nPressX = X;
    nPressY = Y;
  }
}

namespace {
// One previous pointer position shared by every skinned window.
bool g_prevSet = false;
int g_prevX = 0;
int g_prevY = 0;
}  // namespace

void TFormBase::ImgBackgroundMouseMove(TObject*, TShiftState Shift, int X, int Y) {
  if (!g_prevSet) {
    g_prevX = nPressX;
    g_prevY = nPressY;
    g_prevSet = true;
  }
  if (Shift.Contains(ssLeft)) {
    if (X != g_prevX) SetLeft(GetLeft() + X - nPressX);
    if (Y != g_prevY) SetTop(GetTop() + Y - nPressY);
    SnapToMainForm(this, 20);
  }
  g_prevX = X;
  g_prevY = Y;
}

bool TFormBase::SwitchPage(TFrameBase* current, TFrameBase* next) {
  if (current && !current->OnLeavePage()) return false;
  if (next) {
    next->OnEnterPage();
    next->BringToFront();
    pCurFrame = next;
  }
  return true;
}

void TFormBase::SetImageVisPos(TImage* image, int left, int top, bool visible) {
  if (!image) return;
  image->SetVisible(visible);
  if (visible && left != 0 && top != 0) {
    image->SetLeft(left);
    image->SetTop(top);
  }
}

TForm* TFormBase::SnapTarget() const {
  if (!Application) return nullptr;
  for (TForm* f : Application->Forms())
    if (f && f->ClassName() == "TFormMain") return f;
  return nullptr;
}

bool TFormBase::SnapToMainForm(TForm* form, int d) {
  TForm* main = SnapTarget();
  if (!form || !main || form == main) return false;
  const int mL = main->GetLeft(), mT = main->GetTop();
  const int mR = mL + main->GetWidth(), mB = mT + main->GetHeight();
  auto near = [d](int a, int b) { return a - b >= -d && a - b <= d; };
  auto L = [form] { return form->GetLeft(); };
  auto T = [form] { return form->GetTop(); };
  auto W = [form] { return form->GetWidth(); };
  auto H = [form] { return form->GetHeight(); };
  auto overlapsH = [&] { return L() + W() >= mL && L() <= mR; };
  auto overlapsV = [&] { return T() + H() >= mT && T() <= mB; };
  bool moved = false;
  auto setTop = [&](int v) { if (v != T()) moved = true; form->SetTop(v); };
  auto setLeft = [&](int v) { if (v != L()) moved = true; form->SetLeft(v); };

  // Each test reads the form's place afresh, so a step sees the moves before it.
  // 1. Below the main window, else above it.
  if (near(T(), mB)) {
    if (overlapsH()) setTop(mB);
  } else if (near(T() + H(), mT) && overlapsH()) {
    setTop(mT - H());
  }
  // 2. Left of it, else right of it.
  if (near(L() + W(), mL)) {
    if (overlapsV()) setLeft(mL - W());
  } else if (near(L(), mR) && overlapsV()) {
    setLeft(mR);
  }
  // 3. Docked at a side: tops aligned, else bottoms aligned.
  const auto atSide = [&] { return L() == mR || L() + W() == mL; };
  if (near(T(), mT)) {
    if (atSide()) setTop(mT);
  } else if (near(T() + H(), mB) && atSide()) {
    setTop(mB - H());
  }
  // 4. Docked above or below: left edges aligned, else right edges aligned.
  const auto atTopOrBottom = [&] { return T() == mB || T() + H() == mT; };
  if (near(L(), mL)) {
    if (atTopOrBottom()) setLeft(mL);
  } else if (near(L() + W(), mR) && atTopOrBottom()) {
    setLeft(mR - W());
  }
  return moved;
}
