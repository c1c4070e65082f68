// QtDemo: a small skinned window on the class library and its Qt presentation.  It shows
// what the two programs are made of: a borderless window shaped by its background picture
// and dragged by it, a transparent caption over the picture, an edit, a combo box, a check
// box, a list view, a track bar, a timer, a message box, a popup menu and a tray icon whose
// clicks come back as window message 1124.
#include <cstdio>
#include <ctime>

#include "VoQtView.h"
#include "vcl.h"

namespace {

// WM_USER is 1024, so this is 1124; the tray icon posts it to the form, which routes it to
// OnNotifyIcon.
constexpr UINT kTrayMessage = WM_USER + 100;  // 1124
// Background pixels of this colour are left out of the window region, so they show what lies under
// the window.
constexpr TColor kKey = 0xFF00FF;             // the skin's transparent colour
constexpr int kWidth = 380;
constexpr int kHeight = 260;

// The background picture: a rounded card with a title band; the corners have the key colour.
TBitmap* MakeBackground() {
  // The caller owns the returned bitmap. cx and cy are the pixel's distance from the nearest
  // corner circle's centre along each axis, zero away from the corners. With r 18: x 0, y 0 gives
  // 18² + 18² = 648 > 324, so it is key; x 5, y 10 gives 13² + 8² = 233, inside. At x 379, cx =
  // 379 − 361 = 18.
  auto* bmp = new TBitmap(kWidth, kHeight);
  const int r = 18;
  for (int y = 0; y < kHeight; ++y) {
    uint32_t* row = bmp->ScanLine(y);
    for (int x = 0; x < kWidth; ++x) {
      int cx = x < r ? r - x : (x >= kWidth - r ? x - (kWidth - r - 1) : 0);
      int cy = y < r ? r - y : (y >= kHeight - r ? y - (kHeight - r - 1) : 0);
      bool outside = cx * cx + cy * cy > r * r;
      // The title band's green byte rises by y/4 (0 to 8); the body darkens every channel by
      // y*16/260, from 0 to 15.
      TColor c;
      if (outside) c = kKey;
      else if (y < 34) c = 0x8A5A2C + ((y / 4) << 8);  // title band, blue with a light gradient
      else c = 0xF9F3E8 - ((y * 16 / kHeight) * 0x010101);
      // Alpha is forced opaque and only the low 24 bits of the colour are kept.
      row[x] = 0xFF000000u | static_cast<uint32_t>(c & 0xFFFFFF);
    }
  }
  bmp->PixelsChanged();
  return bmp;
}

// The window region: the runs of pixels that are not the key colour.
HRGN RegionFromPicture(TBitmap* bmp, TColor key) {
  // Starts from an empty region and ORs in one row-high rectangle per run of non-key pixels,
  // deleting each temporary run region. The returned region goes to SetWindowRgn, which takes it
  // over.
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  for (int y = 0; y < bmp->GetHeight(); ++y) {
    const uint32_t* row = bmp->ScanLine(y);
    int x = 0;
    while (x < bmp->GetWidth()) {
      while (x < bmp->GetWidth() && static_cast<TColor>(row[x] & 0xFFFFFF) == key) ++x;
      int start = x;
      while (x < bmp->GetWidth() && static_cast<TColor>(row[x] & 0xFFFFFF) != key) ++x;
      if (x > start) {
        HRGN run = CreateRectRgn(start, y, x, y + 1);
        CombineRgn(rgn, rgn, run, RGN_OR);
        DeleteObject(run);
      }
    }
  }
  return rgn;
}

// The cross is two diagonals, each two pixels wide, kept four pixels from the edges; otherwise a
// disc of radius w/2 − 2 is drawn, for example 7 pixels in the 18 × 18 glyph.
TBitmap* MakeGlyph(int w, int h, TColor bg, TColor fg, bool cross) {
  auto* bmp = new TBitmap(w, h);
  for (int y = 0; y < h; ++y) {
    uint32_t* row = bmp->ScanLine(y);
    for (int x = 0; x < w; ++x) {
      bool ink = cross ? (x == y || x == w - 1 - y || x + 1 == y || x == y + 1) && x > 3 && x < w - 4
                       : (x - w / 2) * (x - w / 2) + (y - h / 2) * (y - h / 2) <= (w / 2 - 2) * (w / 2 - 2);
      row[x] = 0xFF000000u | static_cast<uint32_t>((ink ? fg : bg) & 0xFFFFFF);
    }
  }
  bmp->PixelsChanged();
  return bmp;
}

}  // namespace

class TFormDemo : public TForm {
 public:
  using ThisClass = TFormDemo;
  TImage* ImgBackground;
  TLabel* lblCaptionText;
  TImage* ImgClose;
  TLabel* lblName;
  TEdit* editName;
  TButton* BtnHello;
  TComboBox* cBoxMode;
  TCheckBox* chBoxOnTop;
  TListView* lvItems;
  TTrackBar* tbLevel;
  TLabel* lblLevel;
  TLabel* lblClock;
  TTimer* TimerClock;
  TPopupMenu* PopupTray;
  TMenuItem* mnuShow;
  TMenuItem* mnuExit;

  // Only builds controls and wires events; the pictures, window region, tray icon and first tick
  // wait for OnCreate.
  explicit TFormDemo(TComponent* AOwner) : TForm(AOwner) {
    SetName("FormDemo");
    // With no border there is no caption bar: dragging the background and clicking ImgClose stand
    // in for it.
    SetBorderStyle(bsNone);
    SetText("Corvane Qt Demo");
    SetColor(0xF9F3E8);
    SetBounds(200, 160, kWidth, kHeight);
    Font->SetName("Tahoma");
    Font->SetHeight(-11);

    ImgBackground = new TImage(this);
    ImgBackground->SetName("ImgBackground");
    ImgBackground->SetParent(this);
    ImgBackground->SetBounds(0, 0, kWidth, kHeight);

    lblCaptionText = new TLabel(this);
    lblCaptionText->SetName("lblCaptionText");
    lblCaptionText->SetParent(this);
    // AutoSize is off so the label keeps the full window width and the centring spans the title
    // band.
    lblCaptionText->SetAutoSize(false);
    lblCaptionText->SetBounds(0, 9, kWidth, 16);
    lblCaptionText->SetAlignment(taCenter);
    lblCaptionText->SetTransparent(true);
    lblCaptionText->Font->SetColor(clWhite);
    lblCaptionText->Font->SetStyle(TFontStyles{fsBold});
    lblCaptionText->SetText("Corvane Qt Demo");

    ImgClose = new TImage(this);
    ImgClose->SetName("ImgClose");
    ImgClose->SetParent(this);
    ImgClose->SetBounds(kWidth - 30, 8, 18, 18);
    ImgClose->SetCursor(crHandPoint);
    ImgClose->SetHint("Close");
    ImgClose->SetShowHint(true);

    lblName = MakeLabel("lblName", "Name:", 16, 50);
    editName = new TEdit(this);
    editName->SetName("editName");
    editName->SetParent(this);
    editName->SetBounds(80, 46, 170, 21);
    editName->SetMaxLength(32);
    editName->SetText("World");

    BtnHello = new TButton(this);
    BtnHello->SetName("BtnHello");
    BtnHello->SetParent(this);
    BtnHello->SetBounds(262, 45, 100, 24);
    BtnHello->SetText("&Say hello");

    MakeLabel("lblMode", "Mode:", 16, 82);
    cBoxMode = new TComboBox(this);
    cBoxMode->SetName("cBoxMode");
    cBoxMode->SetParent(this);
    cBoxMode->SetBounds(80, 78, 170, 21);
    cBoxMode->SetStyle(csDropDownList);
    for (const char* m : {"802.11 B/G mixed", "802.11 B only", "802.11 B/G/N mixed"}) cBoxMode->GetItems()->Add(m);
    // Index 2 selects the third entry, "802.11 B/G/N mixed".
    cBoxMode->SetItemIndex(2);

    chBoxOnTop = new TCheckBox(this);
    chBoxOnTop->SetName("chBoxOnTop");
    chBoxOnTop->SetParent(this);
    chBoxOnTop->SetBounds(262, 80, 110, 17);
    chBoxOnTop->SetText("Stay on top");

    lvItems = new TListView(this);
    lvItems->SetName("lvItems");
    lvItems->SetParent(this);
    lvItems->SetBounds(16, 110, 346, 86);
    lvItems->SetViewStyle(vsReport);
    lvItems->SetRowSelect(true);
    lvItems->SetReadOnly(true);
    const char* cols[] = {"Network", "Channel", "Signal"};
    const int widths[] = {170, 80, 80};
    for (int i = 0; i < 3; ++i) {
      TListColumn* c = lvItems->GetColumns()->Add();
      c->SetCaption(cols[i]);
      c->SetWidth(widths[i]);
    }
    // Each row's caption fills the Network column; its two sub-items fill Channel and Signal.
    const char* nets[][3] = {{"HomeNet", "6", "82%"}, {"Cafe-Guest", "11", "47%"}, {"Lab-5G", "36", "30%"}};
    for (auto& n : nets) {
      TListItem* it = lvItems->GetItems()->Add();
      it->SetCaption(n[0]);
      it->GetSubItems()->Add(n[1]);
      it->GetSubItems()->Add(n[2]);
    }

    MakeLabel("lblLevelText", "Level:", 16, 210);
    tbLevel = new TTrackBar(this);
    tbLevel->SetName("tbLevel");
    tbLevel->SetParent(this);
    tbLevel->SetBounds(80, 204, 200, 26);
    tbLevel->SetMax(100);
    // Position 40 matches the initial "40" of lblLevel, which OnChange keeps in step afterwards.
    tbLevel->SetPosition(40);
    lblLevel = MakeLabel("lblLevel", "40", 290, 210);

    // Left empty so the first Tick writes the running time into it.
    lblClock = MakeLabel("lblClock", "", 16, 236);

    TimerClock = new TTimer(this);
    // One tick a second; Tick counts ticks as seconds.
    TimerClock->SetInterval(1000);

    PopupTray = new TPopupMenu(this);
    mnuShow = new TMenuItem(this);
    mnuShow->SetCaption("Show");
    mnuShow->SetDefault(true);
    mnuExit = new TMenuItem(this);
    mnuExit->SetCaption("Exit");
    auto* line = new TMenuItem(this);
    // A caption of "-" makes this item a separator line between Show and Exit.
    line->SetCaption("-");
    PopupTray->GetItems()->Add(mnuShow);
    PopupTray->GetItems()->Add(line);
    PopupTray->GetItems()->Add(mnuExit);

    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnDestroy = [this](TObject*) { RemoveTray(); };
    ImgBackground->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { DragStart(b, x, y); };
    ImgBackground->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { DragMove(sh, x, y); };
    // The caption label shares the background's handlers, so dragging works over the title text
    // too.
    lblCaptionText->OnMouseDown = ImgBackground->OnMouseDown;
    lblCaptionText->OnMouseMove = ImgBackground->OnMouseMove;
    // The close glyph ends the application instead of hiding the window.
    ImgClose->OnClick = [](TObject*) { Application->Terminate(); };
    BtnHello->OnClick = [this](TObject*) { BtnHelloClick(); };
    chBoxOnTop->OnClick = [this](TObject*) { SetFormStyle(chBoxOnTop->GetChecked() ? fsStayOnTop : fsNormal); };
    tbLevel->OnChange = [this](TObject*) { lblLevel->SetText(IntToStr(tbLevel->GetPosition())); };
    TimerClock->OnTimer = [this](TObject*) { Tick(); };
    mnuShow->OnClick = [this](TObject*) { Show(); };
    mnuExit->OnClick = [](TObject*) { Application->Terminate(); };
    AddMessageHandler(kTrayMessage, [this](TMessage& m) { OnNotifyIcon(m); });
  }

 private:
  TLabel* MakeLabel(const char* name, const char* text, int x, int y) {
    auto* l = new TLabel(this);
    l->SetName(name);
    l->SetParent(this);
    l->SetTransparent(true);
    l->SetLeft(x);
    l->SetTop(y);
    l->SetText(text);
    return l;
  }

  // The window region is built from the same bitmap as the background, so the window's shape
  // follows the picture's rounded corners. Calling Tick here shows "0 s" before the timer's first
  // event.
  void FormCreate(TObject*) {
    std::unique_ptr<TBitmap> bg(MakeBackground());
    ImgBackground->GetPicture()->SetBitmap(bg.get());
    std::unique_ptr<TBitmap> close(MakeGlyph(18, 18, 0x8A5A2C, clWhite, true));
    ImgClose->GetPicture()->SetBitmap(close.get());
    SetWindowRgn(GetHandle(), RegionFromPicture(bg.get(), kKey), TRUE);
    AddTray();
    Tick();
  }

  // uID 4 must match the value used in RemoveTray and Tick. trayAdded_ records whether the shell
  // accepted the icon, so later changes and removal are skipped otherwise.
  void AddTray() {
    std::unique_ptr<TBitmap> glyph(MakeGlyph(16, 16, 0x8A5A2C, 0x40C0FF, false));
    trayIcon_.Assign(glyph.get());
    NOTIFYICONDATAA nid{};
    nid.cbSize = sizeof nid;
    nid.hWnd = GetHandle();
    nid.uID = 4;
    nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    nid.uCallbackMessage = kTrayMessage;
    nid.hIcon = trayIcon_.GetHandle();
    lstrcpynA(nid.szTip, "Corvane Qt Demo", sizeof nid.szTip);
    trayAdded_ = Shell_NotifyIconA(NIM_ADD, &nid) != FALSE;
  }

  void RemoveTray() {
    if (!trayAdded_) return;
    NOTIFYICONDATAA nid{};
    nid.cbSize = sizeof nid;
    nid.hWnd = GetHandle();
    nid.uID = 4;
    Shell_NotifyIconA(NIM_DELETE, &nid);
    trayAdded_ = false;
  }

  // The icon's mouse message arrives in LParam: a left double-click shows the form, and releasing
  // the right button opens the popup menu at the cursor.
  void OnNotifyIcon(TMessage& m) {
    switch (m.LParam) {
      case WM_LBUTTONDBLCLK:
        Show();
        break;
      case WM_RBUTTONUP: {
        POINT p{};
        GetCursorPos(&p);
        PopupTray->Popup(p.x, p.y);
        break;
      }
    }
  }

  // Records the grab point in the background's own coordinates.
  void DragStart(TMouseButton b, int x, int y) {
    if (b != mbLeft) return;
    dragX_ = x;
    dragY_ = y;
  }
  // The background moves with the form, so moving the form by the offset from the grab point puts
  // the grab point back under the cursor. For example, grabbed at 100,50 and moved to 110,48: the
  // form moves 10 right and 2 up.
  void DragMove(TShiftState s, int x, int y) {
    if (!s.Contains(ssLeft)) return;
    if (x != dragX_) SetLeft(GetLeft() + x - dragX_);
    if (y != dragY_) SetTop(GetTop() + y - dragY_);
  }

  // The result text replaces the running time; because it no longer starts with "Running", Tick
  // stops updating the label from then on.
  void BtnHelloClick() {
    String text = "Hello, " + editName->GetText() + "!";
    int r = MessageBoxA(GetHandle(), text.c_str(), "Corvane Qt Demo", MB_OKCANCEL | MB_ICONINFORMATION);
    lblClock->SetText(r == IDOK ? "You said OK." : "You cancelled.");
  }

  // ticks_ − 1 makes the call from FormCreate report 0 s; the third call reports 2 s. lstrcpynA
  // cuts the tip to fit szTip.
  void Tick() {
    ++ticks_;
    NOTIFYICONDATAA nid{};
    nid.cbSize = sizeof nid;
    nid.hWnd = GetHandle();
    nid.uID = 4;
    nid.uFlags = NIF_TIP;
    String tip = Format("Corvane Qt Demo - running %d s", ticks_ - 1);
    lstrcpynA(nid.szTip, tip.c_str(), sizeof nid.szTip);
    if (trayAdded_) Shell_NotifyIconA(NIM_MODIFY, &nid);
    if (lblClock->GetText().empty() || lblClock->GetText().rfind("Running", 0) == 0)
      lblClock->SetText(Format("Running for %d s", ticks_ - 1));
  }

  TIcon trayIcon_;
  bool trayAdded_ = false;
  int dragX_ = 0, dragY_ = 0;
  int ticks_ = 0;
};

TFormDemo* FormDemo = nullptr;

// VoQtMain runs the lambda; CreateForm sets FormDemo, and the forms are destroyed once Run
// returns.
int main(int argc, char** argv) {
  return VoQtMain(argc, argv, [] {
    Application->Initialize();
    Application->SetTitle("Corvane Qt Demo");
    Application->CreateForm(FormDemo);
    Application->Run();
    Application->DestroyForms();
    return 0;
  });
}
