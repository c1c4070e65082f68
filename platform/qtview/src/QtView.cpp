// The view: follows the class library's notifications and keeps one widget per control of
// every form that has been shown, the tray icons, popup menus, message boxes and dialogs.
#include <QAbstractButton>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIcon>
#include <QLabel>
#include <QMimeDatabase>
#include <QTemporaryDir>
#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QWindow>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QPointer>
#include <QTimer>

#include <fontconfig/fontconfig.h>
#include <xcb/xcb.h>

#include <dirent.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>
#include <thread>

#include "QtViewInternal.h"
#include "VoQtView.h"
#include "vcl_focus.h"
#include "winapi_ext.h"

namespace voqt {

namespace {
View* g_view = nullptr;
}

// ---------------------------------------------------------------------------------------
// Conversions
// ---------------------------------------------------------------------------------------
QColor ToQColor(TColor c) {
  if (c == clNone || c == clDefault) return QColor();
  TColor rgb = ColorToRGB(c);
  return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

QString ToQString(const String& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
String FromQString(const QString& s) { return s.toUtf8().toStdString(); }

namespace {
// Faces the skins name that a Linux desktop does not have, and the sans font that stands in.
bool IsWindowsSansFace(const String& name) {
  static const char* const faces[] = {"Tahoma", "MS Sans Serif", "Microsoft Sans Serif", "MS Shell Dlg",
                                      "MS Shell Dlg 2", "Arial", "Verdana", "Segoe UI", "System", ""};
  for (const char* f : faces)
    if (SameText(name, f)) return true;
  return false;
}
}  // namespace

namespace {
// The face that stands in for the skins' sans faces: Liberation Sans, made to the widths of
// the faces the windows were laid out for, when the desktop has it; otherwise DejaVu Sans,
// which runs wider and is squeezed a little to keep texts inside their places.
bool HaveMetricFace() { return MetricFaceInstalled(); }
}  // namespace

bool MetricFaceInstalled() {
  // Asked of the font configuration itself (the font warm-up asks first, on its own thread, as
  // soon as the configuration is read): Qt's font database would be filled for the answer,
  // and the first window built would wait for that.
  static const bool have = [] {
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fonts = nullptr;
    if (pattern && objects &&
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("Liberation Sans")))
      fonts = FcFontList(nullptr, pattern, objects);
    const bool found = fonts && fonts->nfont > 0;
    if (fonts) FcFontSetDestroy(fonts);
    if (objects) FcObjectSetDestroy(objects);
    if (pattern) FcPatternDestroy(pattern);
    return found;
  }();
  return have;
}

void WarmSansFallbacks() {
  // The font the skins' sans faces stand in for, at the size most windows use (ToQFont).
  TFont f;
  f.SetName("Tahoma");
  f.SetHeight(-11);
  (void)QFontMetrics(ToQFont(&f)).height();
}

QFont ToQFont(const TFont* f) {
  QFont q;
  String name = f->GetName();
  int h = f->GetHeight();
  if (IsWindowsSansFace(name)) {
    if (HaveMetricFace()) {
      q.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans"), QStringLiteral("sans-serif")});
    } else {
      q.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("sans-serif")});
      q.setStretch(94);
    }
  } else {
    q.setFamilies({ToQString(name), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans"),
                   QStringLiteral("sans-serif")});
  }
  // Negative height: the character (em) height; positive: the cell height, of which the
  // em is about 6/7.
  int em = h < 0 ? -h : (h > 0 ? (h * 6 + 3) / 7 : 11);
  if (em < 1) em = 1;
  if (em > 500) em = 500;
  q.setPixelSize(em);
  TFontStyles st = f->GetStyle();
  q.setBold(st.Contains(fsBold));
  q.setItalic(st.Contains(fsItalic));
  q.setUnderline(st.Contains(fsUnderline));
  q.setStrikeOut(st.Contains(fsStrikeOut));
  q.setHintingPreference(QFont::PreferFullHinting);
  return q;
}

QPixmap ToQPixmap(const TPixelImage& img) {
  if (img.Empty() || img.Pixels.size() < static_cast<size_t>(img.Width) * static_cast<size_t>(img.Height))
    return QPixmap();
  const QImage in(reinterpret_cast<const uchar*>(img.Pixels.data()), img.Width, img.Height, img.Width * 4,
                  QImage::Format_RGBA8888);  // reads the pixels in place
  // The conversion makes the only copy (another format: never the pixels themselves), and
  // the pixmap takes it over.
  return QPixmap::fromImage(in.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

QImage ToSharedQImage(std::shared_ptr<const TPixelImage> img) {
  if (!img || img->Empty() || img->Pixels.size() < static_cast<size_t>(img->Width) * static_cast<size_t>(img->Height))
    return QImage();
  auto* held = new std::shared_ptr<const TPixelImage>(std::move(img));
  const TPixelImage& p = **held;
  QImage q(
      reinterpret_cast<const uchar*>(p.Pixels.data()), p.Width, p.Height, p.Width * 4, QImage::Format_RGBA8888,
      [](void* h) { delete static_cast<std::shared_ptr<const TPixelImage>*>(h); }, held);
  if (q.isNull()) delete held;  // refused: Qt keeps no cleanup to call
  return q;
}

QRegion ToQRegion(const std::vector<RECT>& rects) {
  QRegion r;
  std::vector<QRect> qr;
  qr.reserve(rects.size());
  for (const RECT& x : rects)
    if (x.right > x.left && x.bottom > x.top) qr.emplace_back(x.left, x.top, x.right - x.left, x.bottom - x.top);
  r.setRects(qr.data(), static_cast<int>(qr.size()));
  return r;
}

TColor EffectiveColor(const TControl* c) {
  const TControl* x = c;
  while (x && x->GetParentColor() && x->GetParent()) x = x->GetParent();
  return x ? x->GetColor() : clBtnFace;
}

Qt::CursorShape ToCursorShape(TCursor c) {
  switch (c) {
    case crHandPoint: return Qt::PointingHandCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crCross: return Qt::CrossCursor;
    case crHourGlass: return Qt::WaitCursor;
    case crAppStart: return Qt::BusyCursor;
    case crNo: return Qt::ForbiddenCursor;
    case crSizeAll: return Qt::SizeAllCursor;
    case crNone: return Qt::BlankCursor;
    default: return Qt::ArrowCursor;
  }
}

// ---------------------------------------------------------------------------------------
// The view
// ---------------------------------------------------------------------------------------
bool OnScreen() {
  static const bool offscreen = QGuiApplication::platformName() == QLatin1String("offscreen");
  return !offscreen;
}

bool ShapesWindows() {
  static const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
  return x11;
}

namespace {
// The desktop's style with the platform's spacing where the forms' places count on it: the
// text of a check box or radio button starts 3 pixels after its box, as the platform draws
// it (the style's own 6 cut texts that fill the place the form gives them).
class PlatformStyle : public QProxyStyle {
 public:
  int pixelMetric(PixelMetric m, const QStyleOption* o = nullptr, const QWidget* w = nullptr) const override {
    if (m == PM_CheckBoxLabelSpacing || m == PM_RadioButtonLabelSpacing) return 3;
    return QProxyStyle::pixelMetric(m, o, w);
  }
};
}  // namespace

View::View() : desk_(MakeDesk(*this)), group_(*desk_), loop_(new Loop) {
  // Set once for each application object (which owns it), before the first widget asks for
  // a style: the desktop's own style is then made once, as the proxy's base.
  static QPointer<QStyle> style;
  if (qApp && !style) QApplication::setStyle(style = new PlatformStyle);
  g_view = this;
  trayCtx_ = new QObject;
  // Qt closes every open popup menu when the application stops being the active one (the
  // keyboard's focus left its windows): the trace says when that happens.
  if (qApp)
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, trayCtx_, [](Qt::ApplicationState s) {
      if (s == Qt::ApplicationActive || s == Qt::ApplicationInactive)
        LogAt(3, "the application is %s\n", s == Qt::ApplicationActive ? "active" : "not active");
    });
  WatchScreens();
  // The window system said where the keyboard is: no hand-back waits for its word any more.
  if (qApp)
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, trayCtx_, [this](QWindow* now) {
      if (now) group_.KeyboardPlaced();
    });
}

View::~View() {
  if (reports_ && qApp) qApp->removeNativeEventFilter(reports_.get());
  reports_.reset();
  RemoveAll();
  delete trayCtx_;
  trayCtx_ = nullptr;
  loop_.reset();
  if (g_view == this) g_view = nullptr;
}

namespace {
template <class List>
bool Holds(const List& list, const QWidget* w) {
  return std::find(list.begin(), list.end(), w) != list.end();
}
template <class List>
void Drop(List& list, const QWidget* w) {
  list.erase(std::remove(list.begin(), list.end(), w), list.end());
}
bool IsMainWindow(QWidget* x);
}  // namespace

View* View::Instance() { return g_view; }

void View::RemoveAll(bool later) {
  auto remove = [later](QObject* o) {
    if (!later) {
      delete o;
      return;
    }
    if (o->isWidgetType()) static_cast<QWidget*>(o)->hide();
    o->deleteLater();
  };
  for (auto& t : trays_)
    if (t.icon) {
      t.icon->hide();
      remove(t.icon);
    }
  trays_.clear();
  for (auto& b : boxes_)
    if (b.second) remove(b.second.data());
  boxes_.clear();
  // Forms first: their windows own the widgets of their controls.
  std::vector<QPointer<QWidget>> tops;
  for (auto& [c, w] : widgets_) {
    if (w)
      if (auto* cw = AsControlWidget(w)) cw->detach();
    if (w && w->isWindow()) tops.push_back(w);
  }
  widgets_.clear();
  for (auto& w : tops)
    if (w) remove(w.data());
}

void View::Detached() { RemoveAll(true); }

QWidget* View::WidgetOf(TControl* c) const {
  auto it = widgets_.find(c);
  return it == widgets_.end() ? nullptr : it->second.data();
}

FormWindow* View::EnsureForm(TForm* f, bool* made) {
  if (made) *made = false;
  if (QWidget* w = WidgetOf(f)) return static_cast<FormWindow*>(w);
  if (made) *made = true;
  AwaitFontWarmup();
  auto* fw = new FormWindow(f);
  widgets_[f] = fw;
  fw->sync(TViewChange::Other);
  BuildChildren(f, fw);
  return fw;
}

QWidget* View::Build(TControl* c, QWidget* parentWidget) {
  ControlWidget* cw = CreateControlWidget(c, parentWidget);
  QWidget* w = cw->widget();
  widgets_[c] = w;
  cw->sync(TViewChange::Other);
  if (auto* wc = dynamic_cast<TWinControl*>(c)) BuildChildren(wc, w);
  return w;
}

void View::BuildChildren(TWinControl* parent, QWidget* parentWidget) {
  for (TControl* c : parent->ChildControls()) {
    if (c->AsForm()) continue;
    if (QWidget* old = WidgetOf(c)) {
      old->setParent(parentWidget);
      if (auto* cw = AsControlWidget(old)) cw->sync(TViewChange::Other);
    } else {
      Build(c, parentWidget);
    }
  }
  Restack(parent);
}

// Pictures and labels lie beneath the windowed controls, group boxes beneath the other
// windowed controls.  A group box is only a frame, and the platform lets the mouse through
// it to what lies beneath: so the pictures and labels that lie within a group box (drawn
// there, though the group box is not their parent) are stacked just above it, and take
// their own clicks, as every windowed control over it does.
void View::Restack(TWinControl* parent) {
  const auto& kids = parent->ChildControls();
  std::vector<const TControl*> boxes;
  for (TControl* c : kids)
    if (dynamic_cast<TGroupBox*>(c)) boxes.push_back(c);
  auto overBox = [&boxes](const TControl* c) {
    for (const TControl* b : boxes)
      if (c->GetLeft() >= b->GetLeft() && c->GetTop() >= b->GetTop() &&
          c->GetLeft() + c->GetWidth() <= b->GetLeft() + b->GetWidth() &&
          c->GetTop() + c->GetHeight() <= b->GetTop() + b->GetHeight())
        return true;
    return false;
  };
  auto layer = [&](const TControl* c) {
    if (!dynamic_cast<const TWinControl*>(c)) return overBox(c) ? 2 : 0;
    return dynamic_cast<const TGroupBox*>(c) ? 1 : 3;
  };
  for (int pass = 0; pass < 4; ++pass)
    for (TControl* c : kids) {
      if (layer(c) != pass) continue;
      if (QWidget* w = WidgetOf(c)) w->raise();
    }
}

// Whether the stacking of this control's parent depends on its place: it lies among group
// boxes (or is one).
bool View::PlaceDecidesStacking(TControl* c) const {
  TWinControl* p = c->GetParent();
  if (!p) return false;
  for (TControl* k : p->ChildControls())
    if (dynamic_cast<TGroupBox*>(k)) return true;
  return false;
}

void View::Forget(QWidget* w) {
  if (!w) return;
  if (auto* cw = AsControlWidget(w)) cw->detach();
  QuietPointer quiet;
  w->hide();
  w->setParent(nullptr);
  w->deleteLater();
}

void View::ControlParented(TControl* c) {
  if (c->AsForm()) return;
  TWinControl* p = c->GetParent();
  QWidget* pw = p ? WidgetOf(p) : nullptr;
  QWidget* w = WidgetOf(c);
  if (!pw) {
    // Its new parent is not presented (yet): built when that form is first shown.
    if (w) {
      widgets_.erase(c);
      Forget(w);
    }
    return;
  }
  if (w) {
    w->setParent(pw);
    if (auto* cw = AsControlWidget(w)) cw->sync(TViewChange::Other);
  } else {
    Build(c, pw);
  }
  Restack(p);
}

void View::ControlDestroyed(TControl* c) {
  auto it = widgets_.find(c);
  if (it != widgets_.end()) {
    QPointer<QWidget> w = it->second;
    widgets_.erase(it);
    if (w) Forget(w);
  }
  auto b = std::find_if(boxes_.begin(), boxes_.end(),
                        [c](const auto& e) { return static_cast<TControl*>(e.first) == c; });
  if (b != boxes_.end()) {
    if (b->second) {
      b->second->hide();
      b->second->deleteLater();
    }
    boxes_.erase(b);
  }
}

void View::ControlChanged(TControl* c, TViewChange what) {
  QWidget* w = WidgetOf(c);
  if (!w) return;
  auto* cw = AsControlWidget(w);
  if (!cw) return;
  switch (what) {
    case TViewChange::ZOrder:
      if (c->GetParent()) Restack(c->GetParent());
      return;
    case TViewChange::Parent:
      ControlParented(c);
      return;
    case TViewChange::Color:
    case TViewChange::Font: {
      cw->sync(what);
      // Children that take their parent's colour follow it.
      if (auto* wc = dynamic_cast<TWinControl*>(c))
        for (TControl* k : wc->ChildControls())
          if (what == TViewChange::Font ? k->GetParentFont() : k->GetParentColor()) ControlChanged(k, what);
      return;
    }
    case TViewChange::Bounds:
      cw->sync(what);
      if (!c->AsForm() && PlaceDecidesStacking(c)) Restack(c->GetParent());
      return;
    default:
      cw->sync(what);
  }
}

namespace {
// Whether a mapping of /proc/self/maps is a font file or a cache file of the font
// configuration: files the font library and the font configuration map read-only.
bool IsFontFileMapping(const char* path) {
  const char* dot = std::strrchr(path, '.');
  if (!dot) return false;
  for (const char* ext : {".ttf", ".otf", ".ttc", ".otc", ".pfb", ".pfa", ".TTF", ".OTF"})
    if (std::strcmp(dot, ext) == 0) return true;
  return std::strstr(path, "/fontconfig/") != nullptr && std::strstr(path, ".cache-") != nullptr;
}

// Once the first window has been shown and drawn, the pages of the font files and of the
// font configuration's caches that start-up read are given back to the kernel: the glyphs,
// metrics and font matches the windows use are Qt's own copies by then, and what a later
// text needs of the files is read from the page cache again.  Only read-only mappings of
// these files are given back: never written, their pages read again are the same bytes.
void GiveBackFontFilePages() {
  FILE* maps = std::fopen("/proc/self/maps", "re");
  if (!maps) return;
  char line[4096 + 128];
  while (std::fgets(line, sizeof line, maps)) {
    unsigned long begin = 0, end = 0;
    char perms[8] = {};
    // Read-only, privately or shared (the configuration's caches): never written.
    if (std::sscanf(line, "%lx-%lx %7s", &begin, &end, perms) != 3 ||
        (std::strcmp(perms, "r--p") != 0 && std::strcmp(perms, "r--s") != 0))
      continue;
    char* path = std::strchr(line, '/');
    if (!path) continue;
    if (char* nl = std::strchr(path, '\n')) *nl = '\0';
    if (end > begin && IsFontFileMapping(path))
      VoMemory_GiveBackPages(reinterpret_cast<void*>(begin), end - begin, nullptr, nullptr);
  }
  std::fclose(maps);
}
}  // namespace

void View::FormShown(TForm* f, bool modal) {
  AwaitFontWarmup();
  // The first window shown: its texts are measured and drawn within the moment after.
  static bool firstShown = false;
  if (!firstShown && OnScreen()) {
    firstShown = true;
    QTimer::singleShot(250, qApp, [] { GiveBackFontFilePages(); });
  }
  WatchWindowSystem();
  if (auto* mf = dynamic_cast<TMessageForm*>(f)) {
    ShowMessageForm(mf);
    return;
  }
  bool made = false;
  FormWindow* fw = EnsureForm(f, &made);
  // A window made just now is in step with its form already.
  if (!made) fw->sync(TViewChange::Other);
  // Handlers given since the window was made.
  for (QWidget* w : fw->findChildren<QWidget*>())
    if (ControlWidget* cw = AsControlWidget(w)) UpdateMouseThrough(cw);
  fw->applyFlags(modal);
  fw->applyGeometry();
  if (modal) ModalOpens(fw);
  else JoinsModalRun(fw);
  // Qt makes its accessibility bridge (a conversation on the session bus) when the first
  // control is shown, and a window shows its controls before it maps.  So the first window's
  // controls are shown just after the window, before it is drawn: it maps without waiting
  // for the bridge, as a window without controls does, and shows the same when first drawn.
  static bool firstWindow = true;
  std::vector<QPointer<QWidget>> afterWindow;
  if (firstWindow && OnScreen()) {
    firstWindow = false;
    for (QObject* o : fw->children())
      if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow() && !w->isHidden()) {
        w->hide();
        afterWindow.emplace_back(w);
      }
  }
  fw->show();
  fw->placeInDevicePixels(true);
  for (const QPointer<QWidget>& w : afterWindow)
    if (w) w->show();
  // Each showing starts with the focus where a first showing has it, on the control the form
  // chose as it was shown, else on the window's first tab stop (a message box's default
  // button), not where the last showing left it.
  auto takesFocus = [fw](QWidget* w) {
    return w && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && fw->isAncestorOf(w) && w->isVisibleTo(fw);
  };
  if (QWidget* chosen = VclStartFocus(f) ? WidgetOf(VclStartFocus(f)) : nullptr; takesFocus(chosen)) {
    chosen->setFocus(Qt::TabFocusReason);
  } else {
    for (QWidget* w = fw->nextInFocusChain(); w && w != fw; w = w->nextInFocusChain())
      if (takesFocus(w)) {
        w->setFocus(Qt::TabFocusReason);
        break;
      }
  }
  if (OnScreen()) fw->raise();
  if (modal || f->GetActive()) {
    fw->activateWindow();
    KeepActiveAfterShowing(fw);
  }
}

// A window hidden and shown again before the window system's focus events were read (closed
// and opened again for the next request in one turn of the loop) keeps the window system's
// focus, and Qt's focus window stays on it, but the widgets' active window was cleared by the
// hiding and nothing sets it again (Qt hears of no change of the focus window): the window
// then takes no click into a text field and shows no caret.  So the widgets' active window
// follows the focus window: at once when the focus window is this window already, and else
// when the window system gives it the focus (the first change of the focus window to it, for
// as long as it is shown), whenever that comes.
void View::KeepActiveAfterShowing(QWidget* fw) {
  auto mend = [](QWidget* w) {
    if (!w->isVisible() || QApplication::activeWindow() == w || QGuiApplication::focusWindow() != w->windowHandle())
      return false;
    Log("%s: the focus window was not the active window; made active\n", qPrintable(w->objectName()));
    QApplication::setActiveWindow(w);
    return true;
  };
  if (mend(fw) || QGuiApplication::focusWindow() == fw->windowHandle()) return;
  // One listener a window: it goes with the first focus the window gets, or its hiding.
  static const char kListener[] = "vo-keep-active";
  if (fw->findChild<QObject*>(kListener, Qt::FindDirectChildrenOnly)) return;
  auto* listener = new QObject(fw);
  listener->setObjectName(kListener);
  QPointer<QWidget> w(fw);
  QObject::connect(qApp, &QGuiApplication::focusWindowChanged, listener, [w, listener, mend](QWindow* now) {
    if (!w || !w->isVisible()) {
      listener->deleteLater();
      return;
    }
    if (now != w->windowHandle()) return;
    mend(w);
    listener->deleteLater();
  });
}

void View::FormHidden(TForm* f) {
  auto b = boxes_.find(f);
  if (b != boxes_.end()) {
    if (b->second) {
      ModalCloses(b->second);
      b->second->deleteLater();
    }
    boxes_.erase(b);
    return;
  }
  if (QWidget* w = WidgetOf(f)) {
    if (Holds(group_.ModalWindows(), w)) {
      ModalCloses(w);
      return;
    }
    Carry(group_.Gone(Id(w), false));
    w->hide();
  }
}

namespace {
xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* r =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t a = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  free(r);
  return a;
}

// An atom by its name, looked up once the X connection exists and kept from then on (every
// look-up is a round trip to the X server).
xcb_atom_t CachedAtom(const char* name) {
  static std::map<std::string, xcb_atom_t, std::less<>> known;
  if (const auto at = known.find(std::string_view(name)); at != known.end()) return at->second;
  xcb_connection_t* c = X11Connection();
  if (!c || xcb_connection_has_error(c)) return XCB_ATOM_NONE;
  const xcb_atom_t a = Atom(c, name);
  if (a != XCB_ATOM_NONE) known.emplace(name, a);
  return a;
}

// A message to the window manager about a window (EWMH: sent to the root window).
void ToWindowManager(xcb_connection_t* c, xcb_window_t root, xcb_window_t w, xcb_atom_t type,
                     std::initializer_list<uint32_t> data) {
  xcb_client_message_event_t m;
  std::memset(&m, 0, sizeof m);
  m.response_type = XCB_CLIENT_MESSAGE;
  m.format = 32;
  m.window = w;
  m.type = type;
  int i = 0;
  for (uint32_t d : data) m.data.data32[i++] = d;
  xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&m));
}

// Asks the window manager to bring the window up, whatever hid it: minimised, hidden by the
// desktop's "show desktop", or left on another virtual desktop.  The window moves to the
// current desktop (a window shown on every desktop stays so) and is activated as the user's
// own request (the source of a pager, which the window managers let pass).  Qt alone cannot:
// it defers raising and activating a window that is not mapped until it is mapped again.
// A window still on another desktop is not brought up (openbox refuses its activation and its
// map request there, and only marks it as asking for attention): the move is sent first and
// waited for until the window manager says it is done (a moment; at most half a second), since
// the window manager may handle the requests that follow before it.
// (`activate` false: only the move to the current desktop.)
void AskWindowManagerToBringUp(QWidget* w, bool activate = true) {
  xcb_connection_t* c = X11Connection();
  if (!c || xcb_connection_has_error(c)) return;
  const xcb_window_t win = static_cast<xcb_window_t>(w->winId());
  const xcb_setup_t* setup = xcb_get_setup(c);
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
  if (!it.rem) return;
  const xcb_window_t root = it.data->root;
  auto cardinal = [c](xcb_window_t on, xcb_atom_t prop, uint32_t& out) {
    if (prop == XCB_ATOM_NONE) return false;
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, on, prop, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    const bool ok = r && xcb_get_property_value_length(r) >= 4;
    if (ok) out = *static_cast<const uint32_t*>(xcb_get_property_value(r));
    free(r);
    return ok;
  };
  const xcb_atom_t current = CachedAtom("_NET_CURRENT_DESKTOP");
  const xcb_atom_t desktop = CachedAtom("_NET_WM_DESKTOP");
  uint32_t now = 0, on = 0;
  if (cardinal(root, current, now) && cardinal(win, desktop, on) && on != 0xFFFFFFFFu && on != now) {
    LogAt(3, "window %s is on desktop %u: moved to the current desktop %u\n", qPrintable(w->windowTitle()), on, now);
    ToWindowManager(c, root, win, desktop, {now, 2});
    xcb_flush(c);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (cardinal(win, desktop, on) && on != now && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (on != now) LogAt(3, "window %s: the window manager has not moved it yet\n", qPrintable(w->windowTitle()));
  }
  const xcb_atom_t active = CachedAtom("_NET_ACTIVE_WINDOW");
  if (activate && active != XCB_ATOM_NONE) ToWindowManager(c, root, win, active, {2, XCB_CURRENT_TIME, 0});
  xcb_flush(c);
}

// The window the property of this window names (type WINDOW), XCB_WINDOW_NONE when none.
xcb_window_t WindowProperty(xcb_connection_t* c, xcb_window_t on, xcb_atom_t prop) {
  if (prop == XCB_ATOM_NONE) return XCB_WINDOW_NONE;
  xcb_get_property_reply_t* r = xcb_get_property_reply(c, xcb_get_property(c, 0, on, prop, XCB_ATOM_WINDOW, 0, 1), nullptr);
  xcb_window_t w = XCB_WINDOW_NONE;
  if (r && xcb_get_property_value_length(r) >= 4) w = *static_cast<const xcb_window_t*>(xcb_get_property_value(r));
  free(r);
  return w;
}

}  // namespace

xcb_connection_t* X11Connection() {
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

namespace {

// WM_STATE, the state the window manager gives a window (ICCCM).
xcb_atom_t WmStateAtom() {
  return CachedAtom("WM_STATE");
}

// _NET_WM_STATE, the states of the desktops' conventions (its hidden state says minimised).
xcb_atom_t NetWmStateAtom() {
  return CachedAtom("_NET_WM_STATE");
}

// The window's state as the window manager gives it.  Iconic (WM_STATE) is minimised, or only
// hidden: under "show desktop" or on another desktop, which Qt takes as minimised too.  A
// window manager of the desktops' conventions (it gives windows their desktop, _NET_WM_DESKTOP)
// may keep a window on another desktop iconic as well (openbox does): there only the hidden
// state it gives a minimised window (_NET_WM_STATE_HIDDEN) says minimised.
View::Shows WmShows(QWidget* w) {
  xcb_connection_t* c = X11Connection();
  if (!c || !w->testAttribute(Qt::WA_WState_Created)) return View::Shows::None;
  const xcb_window_t win = static_cast<xcb_window_t>(w->winId());
  xcb_get_property_reply_t* r =
      xcb_get_property_reply(c, xcb_get_property(c, 0, win, WmStateAtom(), WmStateAtom(), 0, 1), nullptr);
  const uint32_t state =
      r && xcb_get_property_value_length(r) >= 4 ? *static_cast<const uint32_t*>(xcb_get_property_value(r)) : 0;
  free(r);
  if (state == 1 /* NormalState */) {
    // Shown by its state, but not viewable: hidden by "show desktop" (openbox keeps the state
    // as it was and unmaps the frame, and the window too; back from another desktop while the
    // desktop shows itself, the state is normal again and the window still unmapped).
    xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, win), nullptr);
    const bool unviewable = a && a->map_state != XCB_MAP_STATE_VIEWABLE;
    free(a);
    return unviewable ? View::Shows::Hidden : View::Shows::Shown;
  }
  if (state != 3 /* IconicState */) return View::Shows::None;
  const xcb_atom_t desktop = CachedAtom("_NET_WM_DESKTOP"), netState = NetWmStateAtom(),
                   hidden = CachedAtom("_NET_WM_STATE_HIDDEN");
  if (desktop == XCB_ATOM_NONE) return View::Shows::Minimised;
  r = xcb_get_property_reply(c, xcb_get_property(c, 0, win, desktop, XCB_ATOM_CARDINAL, 0, 1), nullptr);
  const bool hasDesktop = r && xcb_get_property_value_length(r) >= 4;
  free(r);
  if (!hasDesktop || netState == XCB_ATOM_NONE || hidden == XCB_ATOM_NONE) return View::Shows::Minimised;
  r = xcb_get_property_reply(c, xcb_get_property(c, 0, win, netState, XCB_ATOM_ATOM, 0, 64), nullptr);
  bool isHidden = false;
  if (r) {
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
    const int n = xcb_get_property_value_length(r) / static_cast<int>(sizeof(xcb_atom_t));
    isHidden = std::find(atoms, atoms + n, hidden) != atoms + n;
  }
  free(r);
  return isHidden ? View::Shows::Minimised : View::Shows::Hidden;
}

// _NET_SHOWING_DESKTOP, the desktop's "show desktop" state (on the root window).
xcb_atom_t ShowingDesktopAtom() {
  return CachedAtom("_NET_SHOWING_DESKTOP");
}
xcb_window_t RootWindow() {
  xcb_connection_t* c = X11Connection();
  if (!c) return XCB_WINDOW_NONE;
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  return it.rem ? it.data->root : static_cast<xcb_window_t>(XCB_WINDOW_NONE);
}
// Whether the desktop shows itself ("show desktop"): the program's windows are hidden by it.
bool ShowingDesktop() {
  xcb_connection_t* c = X11Connection();
  if (!c || ShowingDesktopAtom() == XCB_ATOM_NONE) return false;
  xcb_get_property_reply_t* r = xcb_get_property_reply(
      c, xcb_get_property(c, 0, RootWindow(), ShowingDesktopAtom(), XCB_ATOM_CARDINAL, 0, 1), nullptr);
  const bool on = r && xcb_get_property_value_length(r) >= 4 && *static_cast<const uint32_t*>(xcb_get_property_value(r)) != 0;
  free(r);
  return on;
}
// A CARDINAL property of a window (the desktop it lies on, the current desktop on the root);
// -1 when it has none.  0xFFFFFFFF (on every desktop) reads as -1 too.
int CardinalProperty(xcb_window_t on, const char* name) {
  xcb_connection_t* c = X11Connection();
  const xcb_atom_t prop = CachedAtom(name);
  if (!c || on == XCB_WINDOW_NONE || prop == XCB_ATOM_NONE) return -1;
  xcb_get_property_reply_t* r = xcb_get_property_reply(c, xcb_get_property(c, 0, on, prop, XCB_ATOM_CARDINAL, 0, 1), nullptr);
  const uint32_t v = r && xcb_get_property_value_length(r) >= 4 ? *static_cast<const uint32_t*>(xcb_get_property_value(r))
                                                                : 0xFFFFFFFFu;
  free(r);
  return v >= 0x7FFFFFFFu ? -1 : static_cast<int>(v);
}
// The root window's property changes reach the program (added to what it selects there).
void WatchRootProperties() {
  xcb_connection_t* c = X11Connection();
  const xcb_window_t root = RootWindow();
  if (!c || root == XCB_WINDOW_NONE) return;
  xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, root), nullptr);
  if (!a) return;
  const uint32_t mask = a->your_event_mask | XCB_EVENT_MASK_PROPERTY_CHANGE;
  const bool had = (a->your_event_mask & static_cast<uint32_t>(XCB_EVENT_MASK_PROPERTY_CHANGE)) != 0;
  free(a);
  if (!had) xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
}

// The class of the form a window shows, for the log.
std::string FormName(QWidget* w) {
  auto* cw = AsControlWidget(w);
  TForm* f = cw && cw->control() ? cw->control()->AsForm() : nullptr;
  return f ? std::string(f->ClassName().c_str()) : std::string("a window");
}

// The top-level windows of the display, bottom to top: as the window manager stacks its
// clients (_NET_CLIENT_LIST_STACKING), or, without one that says, as the X server stacks the
// root's children.  Empty off X.
std::vector<xcb_window_t> StackedBottomToTop() {
  std::vector<xcb_window_t> out;
  xcb_connection_t* c = X11Connection();
  if (!c || xcb_connection_has_error(c)) return out;
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  if (!it.rem) return out;
  const xcb_window_t root = it.data->root;
  if (const xcb_atom_t stacking = CachedAtom("_NET_CLIENT_LIST_STACKING"); stacking != XCB_ATOM_NONE) {
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, stacking, XCB_ATOM_WINDOW, 0, 4096), nullptr);
    if (r && r->format == 32) {
      const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(r));
      out.assign(ids, ids + xcb_get_property_value_length(r) / 4);
    }
    free(r);
    if (!out.empty()) return out;
  }
  if (xcb_query_tree_reply_t* t = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr)) {
    const xcb_window_t* ids = xcb_query_tree_children(t);
    out.assign(ids, ids + xcb_query_tree_children_length(t));
    free(t);
  }
  return out;
}

// With `behind`, only the window manager is asked (it shows the window and brings it up):
// Qt's own raise and activation of a window not mapped yet wait until it maps, and would then
// take the keyboard from the window brought up after it.
void BringUp(QWidget* w, bool behind = false) {
  if (!w || !w->isVisible()) return;
  // A minimised window on another desktop first moves to this one: Qt's restore is a map
  // request, on which the window manager would take the user to the window's desktop
  // (openbox does).
  if (OnScreen() && w->isMinimized()) AskWindowManagerToBringUp(w, false);
  if (w->isMinimized())
    w->setWindowState((w->windowState() & ~Qt::WindowMinimized) | (behind ? Qt::WindowNoState : Qt::WindowActive));
  if (!OnScreen()) return;
  AskWindowManagerToBringUp(w);
  if (behind) return;
  w->raise();
  w->activateWindow();
}
}  // namespace

bool WindowManagerAnswers() {
  xcb_connection_t* c = X11Connection();
  if (!c || xcb_connection_has_error(c)) return false;
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  if (!it.rem) return false;
  const xcb_atom_t check = CachedAtom("_NET_SUPPORTING_WM_CHECK");
  const xcb_window_t wm = WindowProperty(c, it.data->root, check);
  // A window manager that ended leaves the root's property naming a window that is gone.
  return wm != XCB_WINDOW_NONE && WindowProperty(c, wm, check) == wm;
}

// Bringing a window up brings it up whatever hid it (BringUp).  While modal windows are open
// they come up too, in front, the one the program waits on last (a box opened from a window
// that holds the others comes up with that window, which stays up once the box is answered):
// the user brought the program up, and the program waits on them.
//
// A form brought up while its group is down brings the group back to it, and while the group
// comes back with no modal window open, it comes back to this form: the program chose it.  The
// program's windows outside the group come back only with the application
// (ApplicationRestored).
void View::FormActivated(TForm* f) { FormComesUp(f, &WindowGroup::Activated); }

// A form made the foreground window comes in front as when activated, while its group is
// shown; a group that is down stays down (the tray's menu opens over the desktop).
void View::FormForeground(TForm* f) { FormComesUp(f, &WindowGroup::Foreground); }

void View::FormComesUp(TForm* f, WindowGroup::Requests (WindowGroup::*how)(WindowGroup::Window, const std::string&)) {
  QWidget* w = WidgetOf(f);
  if (!w) return;
  JoinsModalRun(w);
  Carry((group_.*how)(Id(w), f->ClassName().c_str()));
}

// The user brought the program back (a second start, the tray's double click or its open
// item): every window the user had open comes back, whatever hid it, in the order the user
// left them stacked.  The main window, shown and brought up next, and the modal windows come
// in front of them.  A group that is down comes back as it went, to the main window (to the
// modal run's window in front while a modal window is open).
void View::ApplicationRestored() {
  WindowGroup::Window main = nullptr;
  for (WindowGroup::Window m : group_.Members())
    if (QWidget* w = Live(m); w && IsMainWindow(w)) main = m;
  Carry(group_.ProgramBringsBack(main));
}

// Whether the form's window is the one of a tray icon: the program's main window.
bool OwnsTrayIcon(TForm* f) {
  for (const TTrayIconState& s : VclTrayIcons())
    if (s.Wnd && s.Wnd == f->GetHandle()) return true;
  return false;
}

// The message box form as a real dialog.  Its buttons press the form's own buttons, so the
// answer is the model's.
void View::ShowMessageForm(TMessageForm* f) {
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  switch (f->Type() & 0xF0) {
    case MB_ICONHAND: icon = QMessageBox::Critical; break;
    case MB_ICONQUESTION: icon = QMessageBox::Question; break;
    case MB_ICONEXCLAMATION: icon = QMessageBox::Warning; break;
    case MB_ICONASTERISK: icon = QMessageBox::Information; break;
  }
  auto* box = new QMessageBox(icon, ToQString(f->GetText()), ToQString(f->Text()));
  box->setWindowModality(Qt::ApplicationModal);
  // Wide enough for its caption and the title bar's buttons: a narrow box has the window
  // manager cut its caption.
  if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
    QFont titleFont = box->font();
    titleFont.setBold(true);
    const int want = QFontMetrics(titleFont).horizontalAdvance(box->windowTitle()) + 120;
    grid->addItem(new QSpacerItem(want, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
  }
  box->setAttribute(Qt::WA_DeleteOnClose, false);
  TButton* cancel = nullptr;
  TButton* def = nullptr;
  for (TButton* b : f->Buttons) {
    if (!b) continue;
    QString text = ToQString(b->GetText());
    QMessageBox::ButtonRole role = QMessageBox::AcceptRole;
    switch (b->GetModalResult()) {
      case mrCancel: role = QMessageBox::RejectRole; break;
      case mrNo: role = QMessageBox::NoRole; break;
      case mrYes: role = QMessageBox::YesRole; break;
      case mrAbort: case mrRetry: case mrIgnore: role = QMessageBox::ActionRole; break;
      default: break;
    }
    QPushButton* qb = box->addButton(text, role);
    TForm* form = f;
    QObject::connect(qb, &QAbstractButton::clicked, box, [form, b, this] {
      if (boxes_.count(form)) Guard([b] { VclInput::Click(b); });
    });
    if (b->Cancel) cancel = b;
    if (b->Default && !def) {
      def = b;
      box->setDefaultButton(qb);
    }
  }
  // Closing the box (Escape, the title bar) ends it as the platform does: with the cancel
  // answer where there is one, else as the form's own close.
  QObject::connect(box, &QMessageBox::rejected, box, [f, this] {
    if (!boxes_.count(f)) return;
    Guard([f] {
      if (!f->IsModal()) return;
      if (f->GetModalResult() == mrNone) VclInput::CloseButton(f);
    });
  });
  (void)cancel;
  boxes_[f] = box;
  ModalOpens(box);
  box->show();
  if (OnScreen()) {
    box->raise();
    box->activateWindow();
  }
}

// ---------------------------------------------------------------------------------------
// Popup menus
// ---------------------------------------------------------------------------------------
namespace {
void FillMenu(QMenu* q, TMenuItem* parent, std::map<QAction*, TMenuItem*>& map) {
  for (TMenuItem* it : parent->ShownItems()) {
    if (it->IsLine()) {
      q->addSeparator();
      continue;
    }
    QString text = ToQString(it->ShownCaption());
    if (it->GetCount() > 0) {
      QMenu* sub = q->addMenu(text);
      sub->setEnabled(it->GetEnabled());
      FillMenu(sub, it, map);
      continue;
    }
    QAction* a = q->addAction(text);
    a->setEnabled(it->GetEnabled());
    if (it->GetChecked() || it->RadioItem) {
      a->setCheckable(true);
      a->setChecked(it->GetChecked());
    }
    if (it->GetDefault()) {
      QFont f = a->font();
      f.setBold(true);
      a->setFont(f);
    }
    map[a] = it;
  }
}
}  // namespace

namespace {
// A menu is chosen from once it is on the screen.  Input the user gave before that (a click
// or a key queued behind a busy program, after the right-click that opens the menu) lands
// wherever the menu then shows, and chooses nothing: the menu takes mouse buttons and keys
// only once its window is exposed, and a release only after a press or a drag it took.  A
// drag (the button that opened the menu still held, the pointer moved onto an item) shows
// the item under the pointer and its release chooses it, as a click does.
class MenuInputGate : public QObject {
 public:
  using QObject::QObject;
  void Watch(QMenu* m) {
    m->installEventFilter(this);
    for (QMenu* sub : m->findChildren<QMenu*>()) sub->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    auto* menu = qobject_cast<QMenu*>(o);
    if (!menu) return false;
    const bool shown = menu->windowHandle() && menu->windowHandle()->isExposed();
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
        if (!shown) return true;
        pressed_ = true;
        return false;
      case QEvent::MouseButtonRelease:
        if (!shown || !pressed_) return true;
        if (static_cast<QMouseEvent*>(e)->buttons() == Qt::NoButton) pressed_ = false;
        return false;
      case QEvent::MouseMove:
        // A move with a button held arms the release as a press would, once the menu shows.
        if (static_cast<QMouseEvent*>(e)->buttons() == Qt::NoButton) return false;
        if (!shown) return true;
        pressed_ = true;
        return false;
      case QEvent::KeyPress:
      case QEvent::ShortcutOverride: {
        // A key held since before the menu showed (its repeats) chooses nothing: Return,
        // Enter or Space choose from a menu only when pressed while it is on the screen.
        const auto* k = static_cast<QKeyEvent*>(e);
        const bool choosing = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Space;
        return !shown || (choosing && e->type() == QEvent::KeyPress && KeyRepeats(k));
      }
      default:
        return false;
    }
  }

 private:
  bool pressed_ = false;
};

// _NET_ACTIVE_WINDOW, the window the window manager says has the keyboard (on the root window).
xcb_atom_t ActiveWindowAtom() {
  return CachedAtom("_NET_ACTIVE_WINDOW");
}

// Whether a window manager runs that says which window has the keyboard (it lists
// _NET_ACTIVE_WINDOW among the conventions it keeps, _NET_SUPPORTED).
bool WindowManagerReportsActiveWindow() {
  xcb_connection_t* c = X11Connection();
  if (!c || ActiveWindowAtom() == XCB_ATOM_NONE || !WindowManagerAnswers()) return false;
  const xcb_atom_t supported = CachedAtom("_NET_SUPPORTED");
  if (supported == XCB_ATOM_NONE) return false;
  xcb_get_property_reply_t* r =
      xcb_get_property_reply(c, xcb_get_property(c, 0, RootWindow(), supported, XCB_ATOM_ATOM, 0, 1024), nullptr);
  bool listed = false;
  if (r && r->format == 32) {
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
    const int n = xcb_get_property_value_length(r) / static_cast<int>(sizeof(xcb_atom_t));
    listed = std::find(atoms, atoms + n, ActiveWindowAtom()) != atoms + n;
  }
  free(r);
  return listed;
}

// Whose window the window manager names active now: none, one of the program's, or another
// program's (the user took it).
enum class ActiveOwner { None, Ours, Other };
ActiveOwner ActiveWindowOwner() {
  xcb_connection_t* c = X11Connection();
  if (!c) return ActiveOwner::None;
  const xcb_window_t w = WindowProperty(c, RootWindow(), ActiveWindowAtom());
  if (w == XCB_WINDOW_NONE) return ActiveOwner::None;
  const QWidget* ours = QWidget::find(static_cast<WId>(w));
  return ours && ours->isWindow() ? ActiveOwner::Ours : ActiveOwner::Other;
}

// A popup menu ends with the user: an item chosen, a press beside it, Escape, or another
// program's window taken.  Qt also closes every popup menu the moment the program stops being
// the active one, and the window manager's hand-over of the keyboard between the program's
// windows (the tray's menu brings the program up first) leaves none of them active for a
// moment on a busy desktop.  While the menu is open it holds the pointer and the keyboard, so
// the user leaves it through the menu, or through the window manager naming another program's
// window active: the menu follows those reports, and the program's losing the keyboard alone
// does not close it.  Without a window manager that names the active window, Qt's rule holds.
class MenuFollowsTheDesktop : public QAbstractNativeEventFilter {
 public:
  explicit MenuFollowsTheDesktop(QMenu& menu) : menu_(menu) {
    if (!WindowManagerReportsActiveWindow()) return;
    WatchRootProperties();
    qApp->installNativeEventFilter(this);
    outer_ = open_;
    open_ = this;
  }
  ~MenuFollowsTheDesktop() override {
    if (open_ != this) return;
    qApp->removeNativeEventFilter(this);
    open_ = outer_;
  }
  MenuFollowsTheDesktop(const MenuFollowsTheDesktop&) = delete;
  MenuFollowsTheDesktop& operator=(const MenuFollowsTheDesktop&) = delete;

  // The menu open now that follows the desktop, null when none does.
  static MenuFollowsTheDesktop* Open() { return open_; }

  bool StaysAsTheProgramLosesTheKeyboard() const {
    if (!menu_.isVisible() || ActiveWindowOwner() == ActiveOwner::Other) return false;
    LogAt(3, "the program lost the keyboard while its popup menu is open, and no other program's window took it: "
             "the menu stays\n");
    return true;
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t" || !menu_.isVisible()) return false;
    const auto* e = static_cast<const xcb_generic_event_t*>(message);
    if ((e->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return false;
    const auto* pn = reinterpret_cast<const xcb_property_notify_event_t*>(e);
    if (pn->atom != ActiveWindowAtom() || pn->window != RootWindow()) return false;
    if (ActiveWindowOwner() != ActiveOwner::Other) return false;
    LogAt(3, "the popup menu closes: another program's window took the keyboard\n");
    // Closed once this report has been handled, not from within the platform's event dispatch.
    QMetaObject::invokeMethod(&menu_, [m = &menu_] { m->hide(); }, Qt::QueuedConnection);
    return false;
  }

 private:
  static inline MenuFollowsTheDesktop* open_ = nullptr;
  MenuFollowsTheDesktop* outer_ = nullptr;
  QMenu& menu_;
};
}  // namespace

bool PopupMenuStaysOpenAsTheProgramLosesTheKeyboard() {
  const MenuFollowsTheDesktop* m = MenuFollowsTheDesktop::Open();
  return m && m->StaysAsTheProgramLosesTheKeyboard();
}

TMenuItem* View::PopupMenu(TPopupMenu* menu, int x, int y) {
  AwaitFontWarmup();
  QMenu q;
  std::map<QAction*, TMenuItem*> map;
  FillMenu(&q, menu->GetItems(), map);
  if (map.empty() && q.actions().isEmpty()) return nullptr;
  MenuInputGate gate;
  gate.Watch(&q);
  MenuFollowsTheDesktop follows(q);
  QAction* chosen = q.exec(DesktopPlane::Current().FromDesktop(QPoint(x, y)));
  if (!chosen)
    LogAt(3, "the popup menu closed with no choice (the application is %s)\n",
          QGuiApplication::applicationState() == Qt::ApplicationActive ? "active" : "not active");
  auto it = map.find(chosen);
  if (it == map.end()) return nullptr;
  LogAt(3, "the popup menu's item \"%s\" is chosen\n", chosen->text().remove('&').toUtf8().constData());
  return it->second;
}

// ---------------------------------------------------------------------------------------
// Tray
// ---------------------------------------------------------------------------------------
namespace {
bool g_assumeTray = false;
}
void AssumeTray(bool v) { g_assumeTray = v; }
bool View::TrayAvailable() const { return g_assumeTray || trayArea_ == 1; }

// Asked when the program needs to know (a close that would only hide a window to its icon):
// before the loop has asked the display, it is asked now.
bool View::NotificationArea() {
  if (g_assumeTray || trayArea_ == 1) return true;
  if (trayArea_ == 0) return false;
  return QSystemTrayIcon::isSystemTrayAvailable();
}

void View::AskTrayLater() {
  if (trayArea_ >= 0 || trayAsking_) return;
  trayAsking_ = true;
  QTimer::singleShot(0, trayCtx_, [this] {
    trayAsking_ = false;
    TrayAreaChanged();
    // The notification area comes and goes with the desktop's panel; the platform plugin
    // (X11) announces it with a signal of its native interface.  That class is private to Qt
    // but, like every platform object, a QObject; the signal restarts a zero-time timer
    // that asks again.
    auto* ni = reinterpret_cast<QObject*>(QGuiApplication::platformNativeInterface());
    if (ni && ni->metaObject()->indexOfSignal("systemTrayWindowChanged(QScreen*)") >= 0) {
      auto* again = new QTimer(trayCtx_);
      again->setSingleShot(true);
      again->setInterval(0);
      QObject::connect(again, &QTimer::timeout, trayCtx_, [this] { TrayAreaChanged(); });
      QObject::connect(ni, SIGNAL(systemTrayWindowChanged(QScreen*)), again, SLOT(start()));
    }
  });
}

void View::TrayAreaChanged() {
  int was = trayArea_;
  trayArea_ = QSystemTrayIcon::isSystemTrayAvailable() ? 1 : 0;
  if (trayArea_ == was) return;
  // The program hears of it after this view has taken the change (its windows waiting
  // behind an icon that went are shown).
  QTimer::singleShot(0, trayCtx_, [] { Guard([] { VclNotificationAreaChanged(); }); });
  if (trayArea_ == 0) {
    // Said once in a start, in the user's words: the desktop's panel may come and go.
    static bool told = false;
    if (!told) {
      told = true;
      // The window is named as its title bar and the task list name it: the application's
      // title can differ from the main window's caption.
      String name;
      if (const std::vector<TForm*> main = VoQtFindForms("@main"); !main.empty()) {
        const QWidget* w = WidgetOf(main.front());
        name = w && !w->windowTitle().isEmpty() ? String(w->windowTitle().toStdString()) : main.front()->GetText();
      }
      if (name.empty() && Application) name = Application->GetTitle();
      Warn("no notification area on this desktop: %s keeps its window on the screen instead of an icon there, and "
           "closing that window quits the program\n",
           name.empty() ? "the program" : name.c_str());
    }
    return;
  }
  if (was == 0) Warn("a notification area appeared: the tray icons are shown\n");
  for (const TTrayIconState& s : VclTrayIcons()) TrayChanged(s, false);
}
QSystemTrayIcon* View::TrayIcon(HWND wnd, UINT id) const {
  for (auto& t : trays_)
    if (t.wnd == wnd && t.id == id) return t.icon;
  return nullptr;
}

namespace {
QIcon ToQIcon(const TTrayIconState& s) {
  std::vector<TPixelImage> ofHandle;
  if (s.Icon.empty() && s.IconHandle) VclIconImages(s.IconHandle, ofHandle);
  QIcon icon;
  for (const TPixelImage& img : s.Icon.empty() ? ofHandle : s.Icon) {
    QPixmap pm = ToQPixmap(img);
    if (!pm.isNull()) icon.addPixmap(pm);
  }
  return icon;
}
}  // namespace

namespace {
// The shell's mouse messages for the icon, as the window's callback message.
void TrayActivated(HWND wnd, UINT id, QSystemTrayIcon::ActivationReason r) {
  Guard([&] {
    const QPoint p = DesktopPlane::Current().ToDesktop(QCursor::pos());
    VclInput::SetCursorPos(p.x(), p.y());
    switch (r) {
      case QSystemTrayIcon::Trigger:
        VclInput::TrayMouse(wnd, id, WM_LBUTTONDOWN);
        VclInput::TrayMouse(wnd, id, WM_LBUTTONUP);
        break;
      case QSystemTrayIcon::DoubleClick:
        VclInput::TrayMouse(wnd, id, WM_LBUTTONDBLCLK);
        VclInput::TrayMouse(wnd, id, WM_LBUTTONUP);
        break;
      case QSystemTrayIcon::Context:
        VclInput::TrayMouse(wnd, id, WM_RBUTTONDOWN);
        VclInput::TrayMouse(wnd, id, WM_RBUTTONUP);
        break;
      case QSystemTrayIcon::MiddleClick:
        VclInput::TrayMouse(wnd, id, WM_MBUTTONDOWN);
        VclInput::TrayMouse(wnd, id, WM_MBUTTONUP);
        break;
      default:
        break;
    }
  });
}

}  // namespace

// The reports of the X server that the view reads beside Qt, modal window open or not.
//  - The icon in the notification area is a window of the program's, and Qt keeps the mouse
//    from every window but the modal one while a modal window is open.  The notification icon
//    answers then all the same: its presses are taken from the display connection before Qt
//    drops them and become the icon's messages.
//  - A press on a form's window that the modal window holds (Qt drops it) goes to
//    View::PressOnHeldWindow, which takes it when it returns true.
//  - The window manager's reports of the state of the program's windows (minimised, hidden,
//    shown again) go to View::WindowSystemShows, and the root window's "show desktop" state to
//    View::DesktopShowing.
//  - The keyboard the window manager gives a window the modal window holds (its offer,
//    WM_TAKE_FOCUS, or the focus itself) and takes from it goes to View::FocusOnHeldWindow,
//    which passes it on where it belongs and takes the event when it returns true: Qt would
//    pass it on to the modal window either way.
//  - Every window of the program the window manager gives the keyboard goes to
//    View::WindowGotKeyboard, and every press of a key or a button to View::UserActs: the
//    group's return reads them.
class WindowSystemReports : public QAbstractNativeEventFilter {
 public:
  explicit WindowSystemReports(View* view) : view_(view) {}
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* e = static_cast<const xcb_generic_event_t*>(message);
    // Every window the window manager gives the keyboard, and every press of a key or a button
    // (the user's own act), with a modal window open or not.
    if ((e->response_type & 0x7F) == XCB_FOCUS_IN) {
      const auto* f = reinterpret_cast<const xcb_focus_in_event_t*>(e);
      if (f->detail != XCB_NOTIFY_DETAIL_POINTER && f->mode != XCB_NOTIFY_MODE_GRAB && f->mode != XCB_NOTIFY_MODE_UNGRAB)
        if (QWidget* w = QWidget::find(static_cast<WId>(f->event)); w && w->isWindow()) view_->WindowGotKeyboard(w);
    }
    if (xcb_window_t on = XCB_WINDOW_NONE; UsersPress(e, on)) view_->UserActs(QWidget::find(static_cast<WId>(on)));
    // The window manager's reports are read whether a modal window is open or not: the
    // program's windows are one group to the desktop either way.
    if ((e->response_type & 0x7F) == XCB_PROPERTY_NOTIFY) {
      const auto* pn = reinterpret_cast<const xcb_property_notify_event_t*>(e);
      if (pn->atom == ShowingDesktopAtom() && pn->window == RootWindow()) {
        view_->DesktopShowing(ShowingDesktop());
        return false;
      }
      QWidget* target = QWidget::find(static_cast<WId>(pn->window));
      // Either property: the window manager sets them one after the other, and WmShows reads
      // both (read when only the first has changed, a minimised window reads as hidden yet).
      // A modal window that shows no form (a message box) counts as well.
      const bool programs =
          target && target->isWindow() && (AsControlWidget(target) || target->windowModality() != Qt::NonModal);
      if (programs && (pn->atom == WmStateAtom() || pn->atom == NetWmStateAtom()))
        view_->WindowSystemShows(target, WmShows(target));
      if (programs && pn->atom == CachedAtom("_NET_WM_DESKTOP")) view_->WindowOnDesktop(target);
      return false;
    }
    if (!QGuiApplication::modalWindow()) return false;
    bool given = false;
    if (QWidget* held = FocusOnHeld(e, given)) return view_->FocusOnHeldWindow(held, given);
    Press b;
    if (!AsPress(static_cast<const xcb_generic_event_t*>(message), b)) return false;
    QWidget* target = QWidget::find(static_cast<WId>(b.event));
    if (!target || !target->isWindow() || target == QApplication::activeModalWidget()) return false;
    if (AsControlWidget(target)) return view_->PressOnHeldWindow(target, QPoint(b.rootX, b.rootY), static_cast<int>(b.detail));
    // Otherwise only a press on a window of Qt's own that shows no form: the icon's.
    QSystemTrayIcon::ActivationReason r;
    switch (b.detail) {
      case 1: r = QSystemTrayIcon::Trigger; break;
      case 2: r = QSystemTrayIcon::MiddleClick; break;
      case 3: r = QSystemTrayIcon::Context; break;
      default: return false;
    }
    // The X server's place is in device pixels, the icon's geometry in Qt's logical ones.
    const QPoint device(b.rootX, b.rootY);
    const QPoint at = QGuiApplication::primaryScreen() ? DesktopPlane::Current().FromDevice(device).toPoint() : device;
    // A double click by the X server's times of the presses, not by when they are read here
    // (a busy program reads both late).
    if (r == QSystemTrayIcon::Trigger) {
      if (hasLastLeft_ && b.time - lastLeft_ < static_cast<uint32_t>(QApplication::doubleClickInterval()) &&
          (at - lastAt_).manhattanLength() <= 4) {
        r = QSystemTrayIcon::DoubleClick;
        hasLastLeft_ = false;
      } else {
        hasLastLeft_ = true;
        lastLeft_ = b.time;
        lastAt_ = at;
      }
    }
    return TrayIconPressed(at, r);
  }

 private:
  // The form's window that a modal window holds which the window manager offers the keyboard
  // (WM_TAKE_FOCUS), gives it to or takes it from (a focus-in or -out not only of the
  // pointer's; `given` tells which), else null.
  QWidget* FocusOnHeld(const xcb_generic_event_t* e, bool& given) {
    xcb_window_t to = XCB_WINDOW_NONE;
    const uint8_t kind = e->response_type & 0x7F;
    if (kind == XCB_CLIENT_MESSAGE) {
      const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(e);
      if (m->format == 32 && m->type == CachedAtom("WM_PROTOCOLS") && m->data.data32[0] == CachedAtom("WM_TAKE_FOCUS")) {
        to = m->window;
        given = true;
      }
    } else if (kind == XCB_FOCUS_IN || kind == XCB_FOCUS_OUT) {
      const auto* f = reinterpret_cast<const xcb_focus_in_event_t*>(e);
      if (f->detail != XCB_NOTIFY_DETAIL_POINTER) to = f->event;
      given = kind == XCB_FOCUS_IN;
    }
    if (to == XCB_WINDOW_NONE) return nullptr;
    QWidget* w = QWidget::find(static_cast<WId>(to));
    return w && w->isWindow() && AsControlWidget(w) && view_->group_.Held(w) ? w : nullptr;
  }
  // A button press, from the core protocol or from the input extension (Qt asks the X server
  // for the pointer through the extension where it has it, and then no core press comes).
  struct Press {
    uint32_t detail = 0, event = 0, time = 0;
    int rootX = 0, rootY = 0;
  };
  // A press of a key or a button, from the core protocol or the input extension, and the
  // window it is on.
  bool UsersPress(const xcb_generic_event_t* e, xcb_window_t& on) {
    const uint8_t kind = e->response_type & 0x7F;
    if (kind == XCB_BUTTON_PRESS || kind == XCB_KEY_PRESS) {
      on = reinterpret_cast<const xcb_button_press_event_t*>(e)->event;
      return true;
    }
    if (kind != XCB_GE_GENERIC) return false;
    const auto* g = reinterpret_cast<const xcb_ge_generic_event_t*>(e);
    if (g->extension != InputOpcode() || (g->event_type != 2 /* XI_KeyPress */ && g->event_type != 4 /* XI_ButtonPress */))
      return false;
    // The event window at 24 of the device event (as in AsPress).
    std::memcpy(&on, reinterpret_cast<const uint8_t*>(e) + 24, sizeof on);
    return true;
  }
  bool AsPress(const xcb_generic_event_t* e, Press& p) {
    const uint8_t kind = e->response_type & 0x7F;
    if (kind == XCB_BUTTON_PRESS) {
      const auto* b = reinterpret_cast<const xcb_button_press_event_t*>(e);
      p = {b->detail, b->event, b->time, b->root_x, b->root_y};
      return Once(p, {false, 0, 0});
    }
    if (kind != XCB_GE_GENERIC) return false;
    const auto* g = reinterpret_cast<const xcb_ge_generic_event_t*>(e);
    if (g->extension != InputOpcode() || g->event_type != 4 /* XI_ButtonPress */) return false;
    // The device event as the connection hands it (the wire layout with the full sequence
    // number put in after the first 32 bytes): detail at 16, event window at 24, the root
    // position at 36 and 40 (16.16 fixed point).
    const auto* raw = reinterpret_cast<const uint8_t*>(e);
    auto u32 = [raw](int at) {
      uint32_t v;
      std::memcpy(&v, raw + at, sizeof v);
      return v;
    };
    auto u16 = [raw](int at) {
      uint16_t v;
      std::memcpy(&v, raw + at, sizeof v);
      return v;
    };
    p = {u32(16), u32(24), u32(12), static_cast<int32_t>(u32(36)) >> 16, static_cast<int32_t>(u32(40)) >> 16};
    // The device at 10, the source device at 56.
    return Once(p, {true, u16(10), u16(56)});
  }
  bool Once(const Press& p, const PressOnce::Report& r) {
    const bool counted = once_.Count(r);
    LogAt(4, "press of button %u at %u on window 0x%x (%s, device %u, source %u): %s\n", p.detail, p.time, p.event,
          r.extension ? "input extension" : "core", r.device, r.source, counted ? "counted" : "the same press again");
    return counted;
  }
  // The input extension's major opcode (0: none).
  uint8_t InputOpcode() {
    if (inputOpcode_ < 0) {
      inputOpcode_ = 0;
      if (xcb_connection_t* c = X11Connection()) {
        static const char name[] = "XInputExtension";
        xcb_query_extension_reply_t* r =
            xcb_query_extension_reply(c, xcb_query_extension(c, sizeof name - 1, name), nullptr);
        if (r && r->present) inputOpcode_ = r->major_opcode;
        free(r);
      }
    }
    return static_cast<uint8_t>(inputOpcode_);
  }

  // A press on the notification icon (Qt would drop it while a modal window is open): the
  // icon's message, once the event is done (the program may open a menu or change the icons).
  bool TrayIconPressed(QPoint at, QSystemTrayIcon::ActivationReason r) {
    for (const View::Tray& t : view_->trays_)
      if (t.icon && t.icon->isVisible() && t.icon->geometry().contains(at)) {
        LogAt(4, "tray icon %u answers while a modal window is open\n", t.id);
        const HWND w = t.wnd;
        const UINT i = t.id;
        QTimer::singleShot(0, view_->trayCtx_, [w, i, r] { TrayActivated(w, i, r); });
        return true;
      }
    return false;
  }

  View* view_;
  int inputOpcode_ = -1;
  PressOnce once_;
  bool hasLastLeft_ = false;
  uint32_t lastLeft_ = 0;
  QPoint lastAt_;
};

QSystemTrayIcon* View::MakeTrayIcon(HWND wnd, UINT id) {
  auto* icon = new QSystemTrayIcon;
  QObject::connect(icon, &QSystemTrayIcon::activated, icon,
                   [wnd, id](QSystemTrayIcon::ActivationReason r) { TrayActivated(wnd, id, r); });
  WatchWindowSystem();
  return icon;
}

// The reports of the X server the view reads beside Qt (WindowSystemReports).  Set up once, on
// the screen.
void View::WatchWindowSystem() {
  if (reports_ || !OnScreen()) return;
  reports_ = std::make_unique<WindowSystemReports>(this);
  WatchRootProperties();
  DesktopShowing(ShowingDesktop());
  qApp->installNativeEventFilter(reports_.get());
}

// A press on a window that a modal window holds.  The right button on the window that stands
// in for the tray icon (it owns an icon, and the desktop has no notification area) is that
// icon's right click: the tray's menu answers while a modal window is open, as the icon does.
// Any other press brings the modal windows up, the one the program waits on in front with the
// keyboard (restored first when minimised): the window the user clicked does not answer, the
// one that holds it does.
bool View::PressOnHeldWindow(QWidget* w, QPoint at, int button) {
  auto* cw = AsControlWidget(w);
  TForm* f = cw && cw->control() ? cw->control()->AsForm() : nullptr;
  if (!f || !group_.Held(w)) return false;
  // A menu open takes the pointer.
  if (QApplication::activePopupWidget()) return false;
  if (button == 3 && !NotificationArea() && OwnsTrayIcon(f)) {
    for (const TTrayIconState& s : VclTrayIcons())
      if (s.Wnd == f->GetHandle()) {
        LogAt(3, "a right click on %s, held by a modal window, is its tray icon's\n", f->ClassName().c_str());
        const HWND wnd = s.Wnd;
        const UINT id = s.ID;
        QTimer::singleShot(0, trayCtx_, [wnd, id] { TrayActivated(wnd, id, QSystemTrayIcon::Context); });
        return true;
      }
  }
  if (button < 1 || button > 3) return false;
  LogAt(3, "a click on %s at %d, %d, held by a modal window: the modal window comes up\n", f->ClassName().c_str(),
        at.x(), at.y());
  QTimer::singleShot(0, trayCtx_, [this] {
    Carry(group_.ModalWindowsComeUp(nullptr, "a click on a window it holds"));
  });
  return false;
}

// The group (WindowGroup, QtGroup.h).  The program's windows are one group to the desktop:
// every way the desktop acts on a member acts on the group, and the program's dialogs come and
// go with the windows they hold.  The group decides; the view reads the windows for it (Desk),
// hands it every report, press and request, and carries out what it asks (Carry).
namespace {
// A window of the program's that a modal run can hold: a form's window or a modal window of
// the view's, shown (menus and tips are not windows of their own to the user).
bool ProgramWindow(QWidget* x) {
  return x->isVisible() && x->windowType() != Qt::Popup && x->windowType() != Qt::ToolTip &&
         (AsControlWidget(x) || x->windowModality() != Qt::NonModal);
}
// Whether the window is the program's main window (its minimising minimises the program): the
// application's main form, or the window of its tray icon (a program whose main form is a
// hidden one shows its main window with the icon).
bool IsMainWindow(QWidget* x) {
  auto* cw = AsControlWidget(x);
  TForm* f = cw && cw->control() ? cw->control()->AsForm() : nullptr;
  return f && ((Application && f == Application->GetMainForm()) || OwnsTrayIcon(f));
}
// Asks the window manager to minimise the window (ICCCM's WM_CHANGE_STATE), whatever Qt takes
// its state to be: a window hidden by "show desktop" reads as minimised to Qt.
void AskWindowManagerToMinimise(QWidget* w) {
  xcb_connection_t* c = X11Connection();
  if (!c || xcb_connection_has_error(c) || !w->testAttribute(Qt::WA_WState_Created)) return;
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  if (!it.rem) return;
  const xcb_atom_t change = CachedAtom("WM_CHANGE_STATE");
  ToWindowManager(c, it.data->root, static_cast<xcb_window_t>(w->winId()), change, {3 /* IconicState */});
  xcb_flush(c);
}
}  // namespace

// The windows as the group reads them: Qt's, and the window manager's word on the screen.
class View::Desk final : public WindowGroup::Desk {
 public:
  explicit Desk(View& v) : v_(v) {}
  bool Reports() const override { return OnScreen(); }
  std::vector<WindowGroup::Window> Shown() const override {
    std::vector<WindowGroup::Window> out;
    for (QWidget* x : QApplication::topLevelWidgets())
      if (ProgramWindow(x)) out.push_back(v_.Id(x));
    return out;
  }
  Shows StateOf(WindowGroup::Window id) const override {
    QWidget* w = v_.Live(id);
    if (!w) return Shows::None;
    if (OnScreen()) return WmShows(w);
    return w->isMinimized() ? Shows::Minimised : Shows::Shown;
  }
  std::vector<WindowGroup::Window> Stacked() const override {
    std::vector<WindowGroup::Window> out;
    const std::vector<WindowGroup::Window> shown = Shown();
    if (!OnScreen()) return out;
    for (xcb_window_t id : StackedBottomToTop())
      for (WindowGroup::Window m : shown)
        if (QWidget* w = v_.Live(m);
            w && w->testAttribute(Qt::WA_WState_Created) && static_cast<xcb_window_t>(w->winId()) == id)
          out.push_back(m);
    return out;
  }
  int DesktopOf(WindowGroup::Window id) const override {
    QWidget* w = v_.Live(id);
    if (!w || !OnScreen() || !w->testAttribute(Qt::WA_WState_Created)) return -1;
    return CardinalProperty(static_cast<xcb_window_t>(w->winId()), "_NET_WM_DESKTOP");
  }
  bool ShowingDesktop() const override { return OnScreen() && voqt::ShowingDesktop(); }
  int CurrentDesktop() const override { return OnScreen() ? CardinalProperty(RootWindow(), "_NET_CURRENT_DESKTOP") : -1; }
  bool HasKeyboard(WindowGroup::Window id) const override {
    QWidget* w = v_.Live(id);
    xcb_connection_t* c = X11Connection();
    if (!w || !c || !w->testAttribute(Qt::WA_WState_Created)) return false;
    xcb_get_input_focus_reply_t* r = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    const bool has = r && r->focus == static_cast<xcb_window_t>(w->winId());
    free(r);
    return has;
  }

 private:
  View& v_;
};

std::unique_ptr<WindowGroup::Desk> View::MakeDesk(View& v) { return std::make_unique<Desk>(v); }

WindowGroup::Window View::Id(QWidget* w) {
  if (!w || known_.count(w)) return w;
  known_.emplace(w, w);
  // A window deleted is gone from the group at once: nothing of it is kept (its identity may
  // name another window later).
  const WindowGroup::Window id = w;
  QObject::connect(w, &QObject::destroyed, trayCtx_, [this, id] {
    known_.erase(id);
    Carry(group_.Gone(id, true));
  });
  return w;
}

QWidget* View::Live(WindowGroup::Window w) const {
  const auto at = known_.find(w);
  return at == known_.end() ? nullptr : at->second.data();
}

void View::Carry(const WindowGroup::Requests& requests) {
  for (const WindowGroup::Request& r : requests) {
    QWidget* w = Live(r.window);
    if (!w) continue;
    QWindow* modal = Live(r.modal) ? Live(r.modal)->windowHandle() : nullptr;
    switch (r.what) {
      case WindowGroup::Do::BringUp:
      case WindowGroup::Do::BringUpBehind:
        if (!r.with.empty()) LogAt(3, "%s comes up with %s\n", FormName(w).c_str(), r.with.c_str());
        BringUp(w, r.what == WindowGroup::Do::BringUpBehind);
        break;
      case WindowGroup::Do::Minimise:
        LogAt(3, "%s goes down with its group\n", FormName(w).c_str());
        AskWindowManagerToMinimise(w);
        break;
      case WindowGroup::Do::ShowAgain:
        if (w->isMinimized()) {
          w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
        } else if (xcb_connection_t* c = X11Connection(); c && w->testAttribute(Qt::WA_WState_Created)) {
          // Iconic to the window manager alone (it ended "show desktop" so): a map request is
          // how a client asks it to show the window again.
          xcb_map_window(c, static_cast<xcb_window_t>(w->winId()));
          xcb_flush(c);
        }
        break;
      case WindowGroup::Do::TakesInputBeside:
        if (!modal || !w->windowHandle() || w->windowHandle()->transientParent() == modal) break;
        LogAt(3, "%s, opened from the modal window %s, takes input beside it\n", FormName(w).c_str(),
              FormName(Live(r.modal)).c_str());
        w->windowHandle()->setTransientParent(modal);
        break;
      case WindowGroup::Do::StandsAlone:
        if (modal && w->windowHandle() && w->windowHandle()->transientParent() == modal)
          w->windowHandle()->setTransientParent(nullptr);
        break;
      case WindowGroup::Do::ToDesktop:
        if (xcb_connection_t* c = X11Connection(); c && w->testAttribute(Qt::WA_WState_Created) && r.desktop >= 0) {
          LogAt(3, "%s follows its group to desktop %d\n", FormName(w).c_str(), r.desktop);
          ToWindowManager(c, RootWindow(), static_cast<xcb_window_t>(w->winId()), CachedAtom("_NET_WM_DESKTOP"),
                          {static_cast<uint32_t>(r.desktop), 2});
          xcb_flush(c);
        }
        break;
    }
  }
}

// A modal window that stops holding the others (it shows on as a plain window): its run ends.
void View::ModalStops(QWidget* w) {
  if (Holds(group_.ModalWindows(), w)) Carry(group_.RunEnds(Id(w)));
}

void View::WindowSystemShows(QWidget* w, Shows now) {
  LogAt(4, "the window manager reports %s %s (the group is %s)\n", FormName(w).c_str(), ShowsName(now),
        ShowsName(group_.State()));
  Carry(group_.Reported(Id(w), now));
}

void View::DesktopShowing(bool on) {
  if (on == group_.DesktopShowsItself()) return;
  LogAt(3, "the desktop %s showing itself (the group is %s)\n", on ? "is" : "is no longer", ShowsName(group_.State()));
  Carry(group_.DesktopShowing(on));
}

void View::WindowOnDesktop(QWidget* w) {
  Carry(group_.DesktopReported(Id(w)));
}

void View::WindowGotKeyboard(QWidget* w) {
  Carry(group_.KeyboardGiven(Id(w)));
}

void View::UserActs(QWidget* on) {
  if (group_.ComesBackTo()) LogAt(4, "the user acts: the group's return ends\n");
  group_.UserPresses(on && on->isWindow() ? Id(on) : nullptr);
}

bool View::FocusOnHeldWindow(QWidget* w, bool given) {
  WindowGroup::Requests out;
  const bool taken = group_.KeyboardOnHeld(Id(w), given, out);
  Carry(out);
  return taken;
}

void View::ModalOpens(QWidget* modal) {
  if (!modal || Holds(group_.ModalWindows(), modal)) return;
  if (OnScreen() && group_.ModalWindows().empty()) DesktopShowing(ShowingDesktop());
  group_.ModalOpens(Id(modal), Id(QApplication::activeWindow()));
  LogAt(4, "a modal run begins: %s\n", FormName(modal).c_str());
}

void View::ModalCloses(QWidget* modal) {
  const bool hadKeyboard = QGuiApplication::applicationState() == Qt::ApplicationActive;
  modal->hide();
  Carry(group_.ModalCloses(Id(modal), hadKeyboard));
}

// A window a modal window opened, while that one holds the others (the program disabled them
// and enabled this one): to Qt, which blocks every window but the modal one, it is the modal
// window's own (its transient child), so that it takes input.  Once the modal window closes it
// stands alone again.
void View::JoinsModalRun(QWidget* w) {
  QWidget* top = Live(group_.Modal());
  if (!top || top == w || w->windowModality() != Qt::NonModal || !w->windowHandle() || !top->windowHandle()) return;
  auto* tcw = AsControlWidget(top);
  TForm* holder = tcw && tcw->control() ? tcw->control()->AsForm() : nullptr;
  auto* cw = AsControlWidget(w);
  TForm* f = cw && cw->control() ? cw->control()->AsForm() : nullptr;
  // Only a window that holds the others by the program's word (it disabled them), not a modal
  // run's: there every other window is held.
  if (!holder || !f || holder->IsModal() || !holder->HoldsOthers() || !f->GetEnabled()) return;
  Carry(group_.Joins(Id(w)));
}

void View::TrayChanged(const TTrayIconState& s, bool removed) {
  auto it = std::find_if(trays_.begin(), trays_.end(), [&](const Tray& t) { return t.wnd == s.Wnd && t.id == s.ID; });
  if (removed) {
    if (it != trays_.end()) {
      delete it->icon;
      trays_.erase(it);
      Log("tray icon %u of window %p removed\n", s.ID, static_cast<void*>(s.Wnd));
    }
    return;
  }
  AskTrayLater();
  bool available = TrayAvailable();
  if (it == trays_.end()) {
    trays_.push_back(Tray{s.Wnd, s.ID, nullptr, 0});
    it = trays_.end() - 1;
    // Without a notification area the icon lives on in the model (VclTrayIcons); the
    // program stays reachable through a second start, which wakes the running copy.
    Log("tray icon %u of window %p added%s: tip \"%s\"\n", s.ID, static_cast<void*>(s.Wnd),
        trayArea_ == 0 && !available ? " (no notification area on this desktop: kept in the model)" : "",
        s.Tip.c_str());
  }
  if (!it->icon && available) it->icon = MakeTrayIcon(s.Wnd, s.ID);
  bool balloon = s.BalloonCount != it->balloons && !s.Info.empty();
  it->balloons = s.BalloonCount;
  if (!it->icon) {
    if (balloon) LogAt(2, "balloon \"%s\": \"%s\" (no notification area)\n", s.InfoTitle.c_str(), s.Info.c_str());
    return;
  }
  ShowTray(*it, s, balloon);
}

// Hands Qt only what changed: a program that sets the same icon and tip on every tick
// costs nothing then.
void View::ShowTray(Tray& t, const TTrayIconState& s, bool balloon) {
  QSystemTrayIcon* icon = t.icon;
  auto sameImages = [](const std::vector<TPixelImage>& a, const std::vector<TPixelImage>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i].Width != b[i].Width || a[i].Height != b[i].Height || a[i].Pixels != b[i].Pixels) return false;
    return true;
  };
  if (!t.shown || t.shownHandle != s.IconHandle || !sameImages(t.shownImages, s.Icon)) {
    icon->setIcon(ToQIcon(s));
    t.shownHandle = s.IconHandle;
    t.shownImages = s.Icon;
  }
  if (!t.shown || t.shownTip != s.Tip) {
    icon->setToolTip(ToQString(s.Tip));
    t.shownTip = s.Tip;
  }
  // Showing the icon installs it in the desktop's notification area.  Where a test only
  // assumes one (on a platform without it), the icon keeps its state unshown: Qt would look
  // for the area's signals on a platform that has none.
  const int visible = s.Hidden ? 0 : 1;
  if (t.shownVisible != visible && (!g_assumeTray || trayArea_ == 1)) {
    icon->setVisible(visible == 1);
    t.shownVisible = visible;
  }
  t.shown = true;
  if (balloon) {
    QSystemTrayIcon::MessageIcon mi = QSystemTrayIcon::NoIcon;
    switch (s.InfoFlags & 0x0F) {
      case NIIF_INFO: mi = QSystemTrayIcon::Information; break;
      case NIIF_WARNING: mi = QSystemTrayIcon::Warning; break;
      case NIIF_ERROR: mi = QSystemTrayIcon::Critical; break;
    }
    int ms = s.Timeout == 0 ? 10000 : static_cast<int>(std::clamp<UINT>(s.Timeout, 1000, 60000));
    icon->showMessage(ToQString(s.InfoTitle), ToQString(s.Info), mi, ms);
  }
}

// ---------------------------------------------------------------------------------------
// Loop, dialogs, measuring, screen
// ---------------------------------------------------------------------------------------
bool View::RunLoop(const std::function<bool()>& done, TForm*) { return loop_ && loop_->Run(done); }

void View::ProcessEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

QStringList ToQtFilters(const String& filter) {
  QStringList parts = ToQString(filter).split('|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString name = parts[i];
    QString pattern = parts[i + 1];
    pattern.replace(';', ' ');
    if (!name.contains('(')) name += " (" + pattern + ")";
    else name = name.left(name.indexOf('(')).trimmed() + " (" + pattern + ")";
    out << name;
  }
  return out;
}

bool IsWildcardName(const QString& name) { return name.contains('*') || name.contains('?'); }

FileDialogStart PlanFileDialog(const String& filter, int filterIndex, const String& fileName) {
  FileDialogStart s;
  s.filters = ToQtFilters(filter);
  if (filterIndex - 1 >= 0 && filterIndex - 1 < s.filters.size()) s.selected = filterIndex - 1;
  const QString name = ToQString(fileName);
  // Only the name's last part can be a pattern; a folder before it is where the dialog opens.
  const QString last = name.mid(name.lastIndexOf('/') + 1);
  if (IsWildcardName(last)) {
    s.filters.prepend(last);
    s.selected = 0;
    s.patternFirst = true;
  } else {
    s.name = name;
  }
  return s;
}

namespace {
// The file dialogs' icons and type names come from what a file is (a folder, a file) and its
// name only, never from its contents.  Qt's own guess reads the first bytes of a file whose
// name says nothing, and such a read of a special file (one under /proc that blocks until the
// kernel has something to say) held the dialog, and the program with it, for good.
class NameOnlyIconProvider : public QFileIconProvider {
 public:
  NameOnlyIconProvider() {
    setOptions(DontUseCustomDirectoryIcons);
    file_ = QFileIconProvider::icon(File);
    folder_ = QFileIconProvider::icon(Folder);
  }
  using QFileIconProvider::icon;
  QIcon icon(const QFileInfo& info) const override {
    if (info.isDir()) return folder_;
    const QMimeType type = mimes_.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    QIcon themed = QIcon::fromTheme(type.iconName());
    if (themed.isNull()) themed = QIcon::fromTheme(type.genericIconName());
    return themed.isNull() ? file_ : themed;
  }
  QString type(const QFileInfo& info) const override {
    // Folders and links are named by what they are, which reads nothing.
    if (!info.isFile()) return QFileIconProvider::type(info);
    const QMimeType type = mimes_.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    // A name the desktop's types do not know is named by its extension ("PROF file"), not
    // as "unknown".
    if (type.isDefault() && !info.suffix().isEmpty()) return QStringLiteral("%1 file").arg(info.suffix().toUpper());
    return type.comment().isEmpty() ? type.name() : type.comment();
  }

 private:
  QMimeDatabase mimes_;
  QIcon file_, folder_;
};

// The icons of a dialog, made before the dialog and gone after it (its listing thread asks
// them until the dialog has gone).
struct DialogIcons {
  NameOnlyIconProvider icons;
};

// A file dialog of the view's (never the desktop's own): it lists a folder only once its
// icons are chosen by name.  A dialog lists a folder as it is made, with Qt's guess, so it is
// made in an empty folder of its own and then shown the folder asked for.
class ViewFileDialog : private DialogIcons, public QFileDialog {
 public:
  ViewFileDialog(const QString& caption, const QString& dir) : ViewFileDialog(caption, dir, QTemporaryDir()) {}

 private:
  ViewFileDialog(const QString& caption, const QString& dir, const QTemporaryDir& empty)
      : QFileDialog(nullptr, caption, empty.isValid() ? empty.path() : QDir::rootPath()) {
    setOption(QFileDialog::DontUseNativeDialog, true);
    setIconProvider(&icons);
    AddFolderNote();
    setDirectory(StartFolder(dir));
    TellFolderState();
  }

 protected:
  // Says in the dialog when the folder shown cannot be read (it would list as empty).
  void TellFolderState() {
    if (!folderNote_) return;
    const QString folder = directory().absolutePath();
    QString why;
    if (DIR* d = opendir(QFile::encodeName(folder).constData())) closedir(d);
    else why = QString::fromLocal8Bit(strerror(errno));
    folderNote_->setText(why.isEmpty() ? QString() : QStringLiteral("This folder cannot be read: %1.").arg(why));
    folderNote_->setVisible(!why.isEmpty());
    if (!why.isEmpty()) LogAt(3, "the file dialog shows a folder it cannot read: %s\n", qPrintable(folder));
  }

 private:
  void AddFolderNote() {
    auto* grid = qobject_cast<QGridLayout*>(layout());
    if (!grid) return;
    folderNote_ = new QLabel(this);
    folderNote_->setObjectName(QStringLiteral("folderNote"));
    folderNote_->setWordWrap(true);
    folderNote_->setVisible(false);
    grid->addWidget(folderNote_, grid->rowCount(), 0, 1, grid->columnCount());
    // Every way to another folder (a click into it, its path typed, the history's buttons)
    // changes the listing's root.
    QObject::connect(this, &QFileDialog::directoryEntered, this, [this] { TellFolderState(); });
    if (auto* model = findChild<QFileSystemModel*>())
      QObject::connect(model, &QFileSystemModel::rootPathChanged, this, [this] { TellFolderState(); });
  }
  QLabel* folderNote_ = nullptr;

  // The folder asked for, else the one of the file named, else the current one (as a dialog
  // made there would start).
  static QString StartFolder(const QString& dir) {
    if (dir.isEmpty()) return QDir::currentPath();
    const QFileInfo asked(QDir::current(), dir);
    if (asked.isDir()) return asked.absoluteFilePath();
    const QFileInfo parent(asked.absolutePath());
    return parent.isDir() ? parent.absoluteFilePath() : QDir::currentPath();
  }
};

// The file dialog with the platform's name box: a pattern typed there and confirmed filters
// the listing (as the first name filter, selected) instead of naming a file.
class PatternFileDialog : public ViewFileDialog {
 public:
  PatternFileDialog(const QString& caption, const QString& dir) : ViewFileDialog(caption, dir) {}
  void setFilters(const QStringList& filters, bool patternFirst) {
    own_ = filters;
    if (patternFirst) {
      pattern_ = own_.takeFirst();
    }
    apply();
  }
  // The filter the user has chosen among the caller's own (-1: a pattern of the name box).
  int ownFilter() const { return static_cast<int>(own_.indexOf(selectedNameFilter())); }
  void accept() override {
    auto* box = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    const QString typed = box ? box->text().trimmed() : QString();
    const int slash = static_cast<int>(typed.lastIndexOf('/'));
    const QString last = typed.mid(slash + 1);
    if (!IsWildcardName(last)) {
      QFileDialog::accept();
      return;
    }
    if (slash >= 0) {
      const QString dir = typed.left(slash + 1);
      setDirectory(QDir(directory()).absoluteFilePath(dir));
      TellFolderState();
    }
    pattern_ = last;
    apply();
    if (box) box->clear();
  }

 private:
  void apply() {
    QStringList all = own_;
    if (!pattern_.isEmpty()) all.prepend(pattern_);
    if (all.isEmpty()) return;
    setNameFilters(all);
    if (!pattern_.isEmpty()) selectNameFilter(pattern_);
  }
  QStringList own_;
  QString pattern_;
};
}  // namespace

bool View::FileDialog(TOpenDialog* d) {
  AwaitFontWarmup();
  const FileDialogStart start = PlanFileDialog(d->Filter, d->FilterIndex, d->FileName);
  QString dir = ToQString(d->InitialDir);
  const QString initial = ToQString(d->FileName);
  if (start.patternFirst && initial.contains('/')) dir = QDir(dir).absoluteFilePath(initial.left(initial.lastIndexOf('/') + 1));
  PatternFileDialog dlg(ToQString(d->Title), dir);
  dlg.setAcceptMode(d->IsSave() ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dlg.setFileMode(d->IsSave() ? QFileDialog::AnyFile
                              : (d->Options.Contains(ofFileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile));
  if (d->IsSave() && !d->Options.Contains(ofOverwritePrompt)) dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
  dlg.setFilters(start.filters, start.patternFirst);
  if (!start.patternFirst && start.selected >= 0) dlg.selectNameFilter(start.filters[start.selected]);
  if (!d->DefaultExt.empty()) dlg.setDefaultSuffix(ToQString(d->DefaultExt));
  if (!start.name.isEmpty()) dlg.selectFile(start.name);
  ModalOpens(&dlg);
  const int answer = dlg.exec();
  ModalCloses(&dlg);
  if (answer != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
  d->FileName = FromQString(dlg.selectedFiles().first());
  // A pattern of the name box is no filter of the caller's: its choice stays.
  if (const int own = dlg.ownFilter(); own >= 0) d->FilterIndex = own + 1;
  return true;
}

bool View::FolderDialog(const String& caption, String& dir) {
  AwaitFontWarmup();
  ViewFileDialog dlg(ToQString(caption), ToQString(dir));
  dlg.setFileMode(QFileDialog::Directory);
  dlg.setOption(QFileDialog::ShowDirsOnly, true);
  ModalOpens(&dlg);
  const int answer = dlg.exec();
  ModalCloses(&dlg);
  if (answer != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
  dir = FromQString(dlg.selectedFiles().first());
  return true;
}

bool View::MeasureText(const TFont* f, const String& text, int& w, int& h) { return Measure(f, text, 0, w, h); }

bool View::MeasureWrappedText(const TFont* f, const String& text, int wrapWidth, int& w, int& h) {
  return wrapWidth > 0 && Measure(f, text, wrapWidth, w, h);
}

// Text on one line (wrapWidth 0), or broken at words as a wrapped label draws it.
bool View::Measure(const TFont* f, const String& text, int wrapWidth, int& w, int& h) {
  // The key holds all that ToQFont takes from the font.
  std::string key = f->GetName();
  key += '\n';
  key += std::to_string(f->GetHeight());
  key += '\n';
  const TFontStyles st = f->GetStyle();
  for (TFontStyle s : {fsBold, fsItalic, fsUnderline, fsStrikeOut}) key += st.Contains(s) ? '1' : '0';
  key += '\n';
  if (wrapWidth > 0) key += std::to_string(wrapWidth);
  key += '\n';
  key += text;
  if (auto it = measured_.find(key); it != measured_.end()) {
    w = it->second.first;
    h = it->second.second;
    return true;
  }
  AwaitFontWarmup();
  QFontMetrics fm(ToQFont(f));
  QString t = ToQString(text);
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  const QRect r = wrapWidth > 0
                      ? fm.boundingRect(QRect(0, 0, wrapWidth, 100000), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, t)
                      : fm.boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft | Qt::AlignTop, t);
  w = r.width();
  h = std::max(r.height(), fm.height());
  if (measured_.size() >= 4096) measured_.clear();
  measured_.emplace(std::move(key), std::make_pair(w, h));
  return true;
}

bool View::ScreenSize(int& w, int& h) {
  if (!QGuiApplication::primaryScreen()) return false;
  const TRect b = DesktopPlane::Current().Bounds(0);
  w = b.Width();
  h = b.Height();
  return true;
}

bool View::WorkArea(TRect& a) {
  if (!QGuiApplication::primaryScreen()) return false;
  a = DesktopPlane::Current().WorkArea(0);
  return true;
}

bool View::Monitors(std::vector<TVclMonitor>& list) {
  if (!QGuiApplication::primaryScreen()) return false;
  const DesktopPlane plane = DesktopPlane::Current();
  list.clear();
  for (size_t i = 0; i < plane.Count(); ++i) list.push_back(TVclMonitor{plane.Bounds(i), plane.WorkArea(i)});
  return true;
}

void View::WatchScreens() {
  if (!qApp) return;
  QObject::connect(qApp, &QGuiApplication::screenAdded, trayCtx_, [this](QScreen* s) {
    WatchScreen(s);
    ScreensChanged();
  });
  QObject::connect(qApp, &QGuiApplication::screenRemoved, trayCtx_, [this](QScreen*) { ScreensChanged(); });
  QObject::connect(qApp, &QGuiApplication::primaryScreenChanged, trayCtx_, [this](QScreen*) { ScreensChanged(); });
  for (QScreen* s : QGuiApplication::screens()) WatchScreen(s);
}

void View::WatchScreen(QScreen* s) {
  QObject::connect(s, &QScreen::geometryChanged, trayCtx_, [this](const QRect&) { ScreensChanged(); });
  QObject::connect(s, &QScreen::availableGeometryChanged, trayCtx_, [this](const QRect&) { ScreensChanged(); });
}

void View::ScreensChanged() {
  if (displayChangeQueued_) return;
  displayChangeQueued_ = true;
  QMetaObject::invokeMethod(
      trayCtx_,
      [this] {
        displayChangeQueued_ = false;
        QScreen* primary = QGuiApplication::primaryScreen();
        LogAt(3, "the monitors changed (%d now): every window hears WM_DISPLAYCHANGE\n",
              static_cast<int>(QGuiApplication::screens().size()));
        const int depth = primary ? primary->depth() : 24;
        Guard([depth] { VclDisplayChanged(depth); });
      },
      Qt::QueuedConnection);
}

bool View::PointerPos(TPoint& p) {
  if (!QGuiApplication::primaryScreen() || !OnScreen()) return false;
  const QPoint at = DesktopPlane::Current().ToDesktop(QCursor::pos());
  p = TPoint(at.x(), at.y());
  return true;
}

}  // namespace voqt
