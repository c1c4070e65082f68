// The widget kinds: one per kind of control, each taking over the control's state and
// handing the user's input to the model.
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWindow>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cmath>

#include <xcb/xcb.h>

#include "QtViewInternal.h"

namespace voqt {

// ---------------------------------------------------------------------------------------
// Mouse input
// ---------------------------------------------------------------------------------------
namespace {
TMouseButton ToButton(Qt::MouseButton b) {
  switch (b) {
    case Qt::RightButton: return mbRight;
    case Qt::MiddleButton: return mbMiddle;
    default: return mbLeft;
  }
}

TShiftState ToShift(Qt::KeyboardModifiers m, Qt::MouseButtons b) {
  TShiftState s;
  if (m & Qt::ShiftModifier) s << ssShift;
  if (m & Qt::ControlModifier) s << ssCtrl;
  if (m & Qt::AltModifier) s << ssAlt;
  if (b & Qt::LeftButton) s << ssLeft;
  if (b & Qt::RightButton) s << ssRight;
  if (b & Qt::MiddleButton) s << ssMiddle;
  return s;
}

}  // namespace

// A form without a title bar, either by its border style or because its window style lost
// the caption (the skinned windows clear it), is frameless: the program places it (and the
// desktop's moves reach the program, FormWindow::moveEvent).
bool IsFramelessForm(TForm* f) {
  return f && (f->GetBorderStyle() == bsNone || (f->GetWindowStyle() & WS_CAPTION) != WS_CAPTION);
}
// Only a thick frame (with a title bar) lets the desktop resize or maximise a window.  Window
// managers offer a maximise button to every window they may resize, so a window whose form
// asks for no maximise box keeps its size.
bool IsSizeableForm(TForm* f) {
  return f && !IsFramelessForm(f) && (f->GetWindowStyle() & WS_THICKFRAME) && (f->GetWindowStyle() & WS_MAXIMIZEBOX);
}

namespace {
// Whether the model may open a popup menu over this control: its own or a parent's popup
// menu, or a handler that opens one (OnContextPopup), asked in the order the model asks them
// (TControl::ContextPopup).  Every such menu opens on the right button's press.
bool HasModelPopup(TControl* c) {
  for (; c; c = c->GetParent()) {
    if (c->OnContextPopup) return true;
    if (c->GetPopupMenu()) return c->GetPopupMenu()->AutoPopup;
  }
  return false;
}

// The keyboard's menu key, or Shift+F10: the popup menu of the focused control (or of its
// nearest parent with one) opens over the control's middle.
bool MenuKey(ControlWidget* cw, QWidget* w, QKeyEvent* e) {
  const bool menu = e->key() == Qt::Key_Menu || (e->key() == Qt::Key_F10 && (e->modifiers() & Qt::ShiftModifier));
  if (!menu || !cw->control()) return false;
  e->accept();
  if (e->isAutoRepeat()) return true;
  const QPoint at = DesktopPlane::Current().ToDesktop(w->mapToGlobal(QPointF(w->width() / 2, w->height() / 2)));
  Guard([&] {
    if (TControl* c = cw->control()) VclInput::ContextMenu(c, at.x(), at.y());
  });
  return true;
}
}  // namespace

namespace {
// The pointer's place at the last mouse event, and the widget its buttons were last pressed on.
QPointF g_pointer;
bool g_pointerKnown = false;
QPointer<QWidget> g_pressed;
// The last right press opened a popup menu: its release is not heard again.
bool g_rightTaken = false;
}  // namespace

namespace {
// The last release of a key the program saw (its key and time).
class KeyReleaseWatch : public QObject {
 public:
  int key = 0;
  quint64 at = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::KeyRelease && e->spontaneous()) {
      const auto* k = static_cast<QKeyEvent*>(e);
      key = k->key();
      at = k->timestamp();
    }
    return false;
  }
};
}  // namespace

bool KeyRepeats(const QKeyEvent* press) {
  // Watched from the first press asked about: a repeat's release always follows a press.
  static KeyReleaseWatch* watch = [] {
    auto* w = new KeyReleaseWatch;
    qApp->installEventFilter(w);
    return w;
  }();
  if (press->isAutoRepeat()) return true;
  // The repeat's release and press carry the time the keyboard repeated the key (events that
  // carry no time, made by the program or a test, are never taken for one).
  const quint64 at = press->timestamp();
  return at != 0 && watch->key == press->key() && at >= watch->at && at - watch->at <= 1;
}

TPoint MouseInput::Local(ControlWidget* cw, QWidget* w, const QPointF& global, const QPointF& local) {
  g_pointer = global;
  g_pointerKnown = true;
  TControl* c = cw->control();
  // What GetCursorPos reports follows the pointer (popup menus open there), in the desktop's
  // coordinates.
  const QPoint at = DesktopPlane::Current().ToDesktop(global);
  VclInput::SetCursorPos(at.x(), at.y());
  // On a borderless window the model's geometry is the truth: while the window is dragged
  // its moves reach the screen later than the pointer's, so positions are taken against
  // the model's place of the control.
  TForm* f = GetParentForm(c);
  if (!f) f = c->AsForm();
  if (IsFramelessForm(f)) {
    TPoint o = c->ClientToScreen(TPoint(0, 0));
    return TPoint(at.x() - o.X, at.y() - o.Y);
  }
  return TPoint(static_cast<int>(std::floor(local.x())), static_cast<int>(std::floor(local.y())));
}

void MouseInput::Press(ControlWidget* cw, QWidget* w, QMouseEvent* e) {
  if (!cw->control()) return;
  g_pressed = w;
  TPoint p = Local(cw, w, e->globalPosition(), e->position());
  TShiftState s = ToShift(e->modifiers(), e->buttons());
  TMouseButton b = ToButton(e->button());
  Guard([&] {
    if (TControl* c = cw->control()) VclInput::MouseDown(c, b, s, p.X, p.Y);
  });
  RightPressOpensMenu(cw, w, e);
}

void MouseInput::RightPressOpensMenu(ControlWidget* cw, QWidget* w, QMouseEvent* e) {
  g_rightTaken = false;
  if (e->button() != Qt::RightButton || !cw->control() || !HasModelPopup(cw->control())) return;
  g_rightTaken = true;
  TPoint p = Local(cw, w, e->globalPosition(), e->position());
  TShiftState s = ToShift(e->modifiers(), e->buttons() & ~Qt::RightButton);
  Guard([&] {
    if (TControl* c = cw->control()) VclInput::MouseUp(c, mbRight, s, p.X, p.Y);
  });
}

bool MouseInput::RightReleaseTaken(QMouseEvent* e) {
  if (e->button() != Qt::RightButton || !g_rightTaken) return false;
  g_rightTaken = false;
  return true;
}

void MouseInput::Release(ControlWidget* cw, QWidget* w, QMouseEvent* e) {
  if (e->buttons() == Qt::NoButton) g_pressed = nullptr;
  if (!cw->control() || RightReleaseTaken(e)) return;
  TPoint p = Local(cw, w, e->globalPosition(), e->position());
  TShiftState s = ToShift(e->modifiers(), e->buttons());
  TMouseButton b = ToButton(e->button());
  Guard([&] {
    if (TControl* c = cw->control()) VclInput::MouseUp(c, b, s, p.X, p.Y);
  });
}

void MouseInput::Move(ControlWidget* cw, QWidget* w, QMouseEvent* e) {
  // A window that moved under the pointer has its control hear of it before the pointer's
  // next move (which may come in the same turn of the loop): a drag's handler compares each
  // position with the one before, and the window's own move is not the pointer's travel.
  if (auto* fw = dynamic_cast<FormWindow*>(w->window())) fw->pointerFollowsNow();
  if (!cw->control()) return;
  TPoint p = Local(cw, w, e->globalPosition(), e->position());
  TShiftState s = ToShift(e->modifiers(), e->buttons());
  Guard([&] {
    if (TControl* c = cw->control()) VclInput::MouseMove(c, s, p.X, p.Y);
  });
}

void MouseInput::WindowMovedUnderPointer(QWidget* window) {
  if (!g_pointerKnown || !window) return;
  const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
  QWidget* target = nullptr;
  if (buttons != Qt::NoButton) {
    // A button is held: the control it was pressed on has the mouse (a drag).
    if (g_pressed && g_pressed->window() == window) target = g_pressed;
  } else if (window->underMouse()) {
    target = window->childAt(window->mapFromGlobal(g_pointer.toPoint()));
    if (!target) target = window;
  }
  // The presenting widget (a control's own widget may hold parts of Qt's, a list's viewport).
  ControlWidget* cw = nullptr;
  for (; target; target = target->isWindow() ? nullptr : target->parentWidget()) {
    cw = AsControlWidget(target);
    if (cw) break;
  }
  if (!cw || !cw->control()) return;
  QMouseEvent e(QEvent::MouseMove, target->mapFromGlobal(g_pointer), g_pointer, Qt::NoButton, buttons,
                QGuiApplication::keyboardModifiers());
  Move(cw, target, &e);
}

void MouseInput::DoubleClick(ControlWidget* cw, QWidget* w, QMouseEvent* e) {
  if (!cw->control()) return;
  // The platform's second press of a double click (OnDblClick, then OnMouseDown with
  // ssDouble); the release follows as usual.  Other buttons press again.
  if (e->button() != Qt::LeftButton) {
    Press(cw, w, e);
    return;
  }
  // A press all the same: the control has the mouse while the button is held (a drag that
  // begins with it hears the moves of its window under the pointer).
  g_pressed = w;
  TPoint p = Local(cw, w, e->globalPosition(), e->position());
  WPARAM keys = MK_LBUTTON;
  if (e->modifiers() & Qt::ShiftModifier) keys |= MK_SHIFT;
  if (e->modifiers() & Qt::ControlModifier) keys |= MK_CONTROL;
  Guard([&] {
    TControl* c = cw->control();
    if (c && c->GetEnabled())
      c->Perform(WM_LBUTTONDBLCLK, keys, MAKELPARAM(static_cast<WORD>(static_cast<short>(p.X)), static_cast<WORD>(static_cast<short>(p.Y))));
  });
}

void MouseInput::Enter(ControlWidget* cw) {
  if (!cw->control() || QuietPointer::depth) return;
  const QPoint g = DesktopPlane::Current().ToDesktop(QCursor::pos());
  Guard([&] {
    TControl* c = cw->control();
    if (!c) return;
    TPoint o = c->ClientToScreen(TPoint(0, 0));
    VclInput::MouseMove(c, TShiftState(), g.x() - o.X, g.y() - o.Y);
  });
}

void MouseInput::Leave(ControlWidget* cw) {
  if (!cw->control() || QuietPointer::depth) return;
  Guard([&] {
    if (cw->control() && cw->control()->MouseInControl()) VclInput::MouseMove(nullptr, TShiftState(), 0, 0);
  });
}

void MouseInput::Wheel(ControlWidget* cw, QWidget* w, QWheelEvent* e) {
  // Only the vertical wheel; a horizontal turn is a message of its own that no window uses.
  const int delta = e->angleDelta().y();
  if (!cw->control() || delta == 0) return;
  TPoint local = Local(cw, w, e->globalPosition(), e->position());
  TShiftState s = ToShift(e->modifiers(), e->buttons());
  Guard([&] {
    TControl* c = cw->control();
    if (!c) return;
    TPoint screen = c->ClientToScreen(local);
    VclInput::MouseWheel(c, s, delta, screen.X, screen.Y);
  });
}

// ---------------------------------------------------------------------------------------
// Common state
// ---------------------------------------------------------------------------------------
namespace {
struct SyncScope {
  explicit SyncScope(int& n) : n_(n) { ++n_; }
  ~SyncScope() { --n_; }
  int& n_;
};

String EffectiveHint(const TControl* c) { return c->GetShowHint() ? c->GetHint() : String(); }

// A control's own colours hold while it is enabled; disabled, it shows the platform's
// disabled colours (greyed text, a button-face field), as the platform draws it.
void SetEnabledColor(QPalette& p, QPalette::ColorRole role, const QColor& c) {
  p.setColor(QPalette::Active, role, c);
  p.setColor(QPalette::Inactive, role, c);
}

void ApplyTextColor(QWidget* w, TColor fontColor) {
  QColor fc = ToQColor(fontColor);
  if (!fc.isValid()) return;
  QPalette p = w->palette();
  SetEnabledColor(p, QPalette::WindowText, fc);
  SetEnabledColor(p, QPalette::Text, fc);
  SetEnabledColor(p, QPalette::ButtonText, fc);
  w->setPalette(p);
}

// The field of an edit, combo box or list: its own colour while enabled, the button face
// while disabled.
void ApplyFieldColor(QWidget* w, TColor color) {
  QPalette p = w->palette();
  QColor bg = ToQColor(color);
  if (bg.isValid()) SetEnabledColor(p, QPalette::Base, bg);
  p.setColor(QPalette::Disabled, QPalette::Base, ToQColor(clBtnFace));
  p.setColor(QPalette::Disabled, QPalette::Text, ToQColor(clGrayText));
  w->setPalette(p);
}

void ApplyBackground(QWidget* w, TColor color, bool fill) {
  QPalette p = w->palette();
  QColor bg = ToQColor(color);
  if (bg.isValid()) {
    p.setColor(QPalette::Window, bg);
  }
  w->setPalette(p);
  w->setAutoFillBackground(fill && bg.isValid());
}
}  // namespace

// A label that does nothing with the mouse (no handler, hint or cursor of its own) lets it
// through to what lies beneath: a text laid over part of a button or of a window's caption
// bar does not make that part dead.  Looked at again whenever its form is shown, so that
// handlers given later count.
void UpdateMouseThrough(ControlWidget* cw) {
  TControl* c = cw->control();
  if (!c || !dynamic_cast<TLabel*>(c)) return;
  const bool through = !c->OnClick && !c->OnDblClick && !c->OnMouseDown && !c->OnMouseUp && !c->OnMouseMove &&
                       !c->OnMouseEnter && !c->OnMouseLeave && !c->OnMouseWheel && !c->GetPopupMenu() &&
                       EffectiveHint(c).empty() && c->GetCursor() == crDefault;
  cw->widget()->setAttribute(Qt::WA_TransparentForMouseEvents, through);
}

void ControlWidget::sync(TViewChange what) {
  if (!control_) return;
  SyncScope s(syncing_);
  syncCommon(what);
  syncSpecific(what);
}

void ControlWidget::syncCommon(TViewChange what) {
  QWidget* w = widget();
  TControl* c = control_;
  bool all = what == TViewChange::Other;
  if (all || what == TViewChange::Bounds) w->setGeometry(c->GetLeft(), c->GetTop(), c->GetWidth(), c->GetHeight());
  if (all || what == TViewChange::Enabled) w->setEnabled(c->GetEnabled());
  if (all || what == TViewChange::Font) {
    w->setFont(ToQFont(c->GetFont()));
    ApplyTextColor(w, c->GetFont()->GetColor());
  }
  if (all) {
    String hint = EffectiveHint(c);
    w->setToolTip(hint.empty() ? QString() : ToQString(hint));
    if (c->GetCursor() == crDefault) w->unsetCursor();
    else w->setCursor(ToCursorShape(c->GetCursor()));
    w->setMouseTracking(true);
    UpdateMouseThrough(this);
  }
  if (all || what == TViewChange::Visible) w->setVisible(c->GetVisible());
}

// ---------------------------------------------------------------------------------------
// The mixin that joins a Qt widget class and the presenting part
// ---------------------------------------------------------------------------------------
namespace {

template <class Base>
class Presenter : public Base, public ControlWidget {
 public:
  Presenter(TControl* c, QWidget* parent) : Base(parent), ControlWidget(c) {}
  QWidget* widget() override { return this; }

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    QPointer<QWidget> self(this);
    Base::mousePressEvent(e);
    // Qt's own double-click handling presses again; the model has its double click.
    if (self && forwardsMouse() && !inDoubleClick_) MouseInput::Press(this, this, e);
    else if (self && !inDoubleClick_) MouseInput::RightPressOpensMenu(this, this, e);
    e->accept();
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    QPointer<QWidget> self(this);
    Base::mouseReleaseEvent(e);
    // A control that keeps its mouse to itself still hears the right button's release:
    // that opens its popup menu.
    if (self && (forwardsMouse() || e->button() == Qt::RightButton)) MouseInput::Release(this, this, e);
    e->accept();
  }
  // Where the model has a popup menu, Qt's own menu (an edit's) stays shut: the model's
  // opens on the right button's press or the menu key.
  void contextMenuEvent(QContextMenuEvent* e) override {
    if (control_ && HasModelPopup(control_)) {
      e->accept();
      return;
    }
    Base::contextMenuEvent(e);
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    QPointer<QWidget> self(this);
    Base::mouseMoveEvent(e);
    if (self) MouseInput::Move(this, this, e);
    e->accept();
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    QPointer<QWidget> self(this);
    inDoubleClick_ = true;
    Base::mouseDoubleClickEvent(e);
    if (!self) return;
    inDoubleClick_ = false;
    if (forwardsMouse()) MouseInput::DoubleClick(this, this, e);
    e->accept();
  }
  void enterEvent(QEnterEvent* e) override {
    Base::enterEvent(e);
    MouseInput::Enter(this);
  }
  // Lists, combo boxes and sliders scroll themselves (what they leave goes on to the parent
  // widget); over any other control the model hears the wheel.
  void wheelEvent(QWheelEvent* e) override {
    if (!forwardsMouse()) {
      Base::wheelEvent(e);
      return;
    }
    MouseInput::Wheel(this, this, e);
    e->accept();
  }
  void leaveEvent(QEvent* e) override {
    Base::leaveEvent(e);
    MouseInput::Leave(this);
  }
  // Characters typed into a windowed control go through OnKeyPress; keys without a
  // character keep their usual handling.
  void keyPressEvent(QKeyEvent* e) override {
    if (MenuKey(this, this, e) || TypeCharacter(e)) return;
    Base::keyPressEvent(e);
    if (dialogKeyDone_) e->accept();
  }
  // Hands a typed character to the model; true when the model keeps it.  Return and Escape
  // have then done their work (the model's dialog keys): dialogKeyDone_ tells Qt's handling
  // that follows not to pass them on to the parent, which would act on them again.  A dialog
  // key acts once for each press: the presses the keyboard repeats while it is held (every
  // 40 ms or so, for as long as it stays down) are the same press.
  bool TypeCharacter(QKeyEvent* e) {
    dialogKeyDone_ = false;
    auto* wc = dynamic_cast<TWinControl*>(control_);
    if (!wc || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return false;
    QString t = e->text();
    if (t.size() != 1) return false;
    char16_t ch = t[0].unicode();
    if (ch == '\t' || ch >= 0x7F || (ch < 0x20 && ch != 8 && ch != 13 && ch != 27)) return false;
    dialogKeyDone_ = ch == 13 || ch == 27;
    if (dialogKeyDone_ && KeyRepeats(e)) return KeyConsumed(ch);
    Guard([&] {
      if (control_) VclInput::KeyPress(static_cast<TWinControl*>(control_), static_cast<char>(ch));
    });
    return KeyConsumed(ch);
  }
  bool dialogKeyDone_ = false;
  // Whether the character stays with the model (true) or Qt's own handling follows.
  virtual bool KeyConsumed(char16_t ch) { return ch != 13 && ch != 27 && ch != ' '; }
  bool inDoubleClick_ = false;
};

// ---------------------------------------------------------------------------------------
// Labels
// ---------------------------------------------------------------------------------------
class LabelWidget : public Presenter<QWidget> {
 public:
  using Presenter::Presenter;
  TLabel* label() const { return static_cast<TLabel*>(control_); }
  Caption shownCaption() override {
    TLabel* l = label();
    int flags = 0;
    const QString text = layout(&flags);
    if (!l || text.isEmpty()) return Caption();
    // A label that cuts its text with an ellipsis keeps it inside by design.
    if (l->GetEllipsisPosition() != epNone && !l->GetWordWrap()) return Caption();
    const QFontMetrics fm(font());
    const QRect room = rect();
    // Wrapped text may run past the right edge only with a word longer than a line.
    QRect extent = fm.boundingRect(l->GetWordWrap() ? QRect(0, 0, std::max(1, width()), 100000) : QRect(0, 0, 0, 0),
                                   (flags & ~(Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask)) | Qt::AlignLeft | Qt::AlignTop, text);
    // Where the label's alignment puts it.
    int x = 0, y = 0;
    if (flags & Qt::AlignRight) x = width() - extent.width();
    else if (flags & Qt::AlignHCenter) x = (width() - extent.width()) / 2;
    if (flags & Qt::AlignBottom) y = height() - extent.height();
    else if (flags & Qt::AlignVCenter) y = (height() - extent.height()) / 2;
    extent.moveTo(x, y);
    return {CaptionAsShown(text), extent, room};
  }

 protected:
  void syncSpecific(TViewChange) override { update(); }
  // The text as drawn (with its marks when the label follows the caption rule) and how.
  QString layout(int* flags) const {
    TLabel* l = label();
    if (!l) return QString();
    const bool marks = l->GetShowAccelChar() && (l->GetEllipsisPosition() == epNone || l->GetWordWrap());
    QString text = ToQString(marks ? l->GetText() : l->DisplayText());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    *flags = marks ? Qt::TextShowMnemonic : 0;
    switch (l->GetAlignment()) {
      case taRightJustify: *flags |= Qt::AlignRight; break;
      case taCenter: *flags |= Qt::AlignHCenter; break;
      default: *flags |= Qt::AlignLeft; break;
    }
    switch (l->GetLayout()) {
      case tlCenter: *flags |= Qt::AlignVCenter; break;
      case tlBottom: *flags |= Qt::AlignBottom; break;
      default: *flags |= Qt::AlignTop; break;
    }
    if (l->GetWordWrap()) *flags |= Qt::TextWordWrap;
    return text;
  }
  void paintEvent(QPaintEvent*) override {
    TLabel* l = label();
    if (!l) return;
    QPainter p(this);
    if (!l->GetTransparent()) {
      QColor bg = ToQColor(EffectiveColor(l));
      if (bg.isValid()) p.fillRect(rect(), bg);
    }
    int flags = 0;
    QString text = layout(&flags);
    p.setFont(font());
    if (l->GetEllipsisPosition() != epNone && !l->GetWordWrap()) {
      Qt::TextElideMode mode = l->GetEllipsisPosition() == epPathEllipsis ? Qt::ElideMiddle : Qt::ElideRight;
      text = p.fontMetrics().elidedText(text, mode, width());
    }
    QColor fc = ToQColor(l->GetFont()->GetColor());
    if (!l->GetEnabled()) {
      p.setPen(QColor(255, 255, 255));
      p.drawText(rect().translated(1, 1), flags, text);
      fc = QColor(128, 128, 128);
    }
    p.setPen(fc.isValid() ? fc : QColor(0, 0, 0));
    p.drawText(rect(), flags, text);
  }
};

// ---------------------------------------------------------------------------------------
// Images: the picture at the top left, cut to the control's size (or stretched, centred)
// ---------------------------------------------------------------------------------------
class ImageWidget : public Presenter<QWidget> {
 public:
  using Presenter::Presenter;
  TImage* image() const { return static_cast<TImage*>(control_); }

 protected:
  void syncSpecific(TViewChange what) override {
    if (what == TViewChange::Picture || what == TViewChange::Other || what == TViewChange::Repaint) {
      cached_ = false;
      cache_ = QImage();  // lets go of pixels the picture may have replaced
    }
    update();
  }
  void paintEvent(QPaintEvent*) override {
    TImage* img = image();
    if (!img) return;
    if (!cached_) {
      // The picture's own pixels, shared: a bitmap drawn on later takes pixels of its own and
      // tells of the change (syncSpecific), so these stay as shown until then.
      cache_ = ToSharedQImage(img->GetPicture()->SharedPixels());
      if (!cache_.isNull() && img->GetTransparent())
        if (auto* bmp = dynamic_cast<TBitmap*>(img->GetPicture()->GetGraphic())) {
          // A transparent bitmap leaves out the pixels of its transparent colour: on a copy of
          // its own, made in the format the window draws fastest.
          const QRgb key = static_cast<QRgb>(ColorToRGB(bmp->GetTransparentColor()));
          const QRgb rgbKey = qRgb(qBlue(key), qGreen(key), qRed(key)) & 0xFFFFFF;  // TColor is 0x00BBGGRR
          cache_ = cache_.convertToFormat(QImage::Format_ARGB32);
          for (int y = 0; y < cache_.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(cache_.scanLine(y));
            for (int x = 0; x < cache_.width(); ++x)
              if ((row[x] & 0xFFFFFF) == rgbKey) row[x] = 0;
          }
          cache_.convertTo(QImage::Format_ARGB32_Premultiplied);
        }
      cached_ = true;
      greyed_ = QImage();
    }
    if (cache_.isNull()) return;
    const QImage* shown = &cache_;
    if (!img->GetEnabled() && img->OnClick && !img->ShowsDisabledPicture()) {
      if (greyed_.isNull()) greyed_ = Greyed(cache_);
      shown = &greyed_;
    }
    QPainter p(this);
    QRect target(0, 0, cache_.width(), cache_.height());
    if (img->GetStretch()) {
      target = rect();
      if (img->GetProportional()) {
        QSize s = cache_.size().scaled(size(), Qt::KeepAspectRatio);
        target = QRect(QPoint(0, 0), s);
      }
    } else if (img->GetProportional() && (cache_.width() > width() || cache_.height() > height())) {
      target = QRect(QPoint(0, 0), cache_.size().scaled(size(), Qt::KeepAspectRatio));
    }
    if (img->GetCenter()) target.moveCenter(rect().center());
    // Where the window system cannot cut a window to its region, what lies outside is not
    // drawn: the window is transparent there.
    if (auto* fw = dynamic_cast<FormWindow*>(parentWidget()); fw && fw->cutsOut())
      p.setClipRegion(fw->region().translated(-pos()));
    p.setRenderHint(QPainter::SmoothPixmapTransform, target.size() != cache_.size());
    p.drawImage(target, *shown);
  }

 private:
  // A disabled picture as the platform draws one: each pixel's brightness, lightened toward
  // the button face, its transparency kept.
  static QImage Greyed(const QImage& from) {
    QImage g = from.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < g.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(g.scanLine(y));
      for (int x = 0; x < g.width(); ++x) {
        const int v = 96 + qGray(row[x]) * 5 / 8;  // 96..255
        row[x] = qRgba(v, v, v, qAlpha(row[x]));
      }
    }
    return g;
  }
  QImage cache_;
  QImage greyed_;
  bool cached_ = false;
};

// A graphic control of a kind without its own presentation: takes input, draws nothing.
class PlainGraphicWidget : public Presenter<QWidget> {
 public:
  using Presenter::Presenter;
};

// ---------------------------------------------------------------------------------------
// Containers: panels, frames, other windowed controls
// ---------------------------------------------------------------------------------------
class ContainerWidget : public Presenter<QWidget> {
 public:
  using Presenter::Presenter;

 protected:
  void syncSpecific(TViewChange what) override {
    auto* wc = static_cast<TWinControl*>(control_);
    // With ParentBackground the parent (and the pictures on it) shows through.
    ApplyBackground(this, EffectiveColor(wc), !wc->ParentBackground);
    update();
  }
  void paintEvent(QPaintEvent* e) override {
    auto* panel = dynamic_cast<TPanel*>(control_);
    if (!panel) return;
    QPainter p(this);
    auto bevel = [&](QRect r, TBevelCut cut) {
      if (cut == bvNone || cut == bvSpace) return;
      QColor light(255, 255, 255), dark(160, 160, 160);
      if (cut == bvLowered) std::swap(light, dark);
      p.setPen(light);
      p.drawLine(r.topLeft(), r.topRight());
      p.drawLine(r.topLeft(), r.bottomLeft());
      p.setPen(dark);
      p.drawLine(r.bottomLeft(), r.bottomRight());
      p.drawLine(r.topRight(), r.bottomRight());
    };
    QRect r = rect().adjusted(0, 0, -1, -1);
    bevel(r, panel->BevelOuter);
    bevel(r.adjusted(panel->BevelWidth, panel->BevelWidth, -panel->BevelWidth, -panel->BevelWidth), panel->BevelInner);
    QString text = ToQString(panel->GetText());
    if (!text.isEmpty()) {
      int flags = Qt::AlignVCenter;
      flags |= panel->Alignment == taLeftJustify ? Qt::AlignLeft
               : panel->Alignment == taRightJustify ? Qt::AlignRight : Qt::AlignHCenter;
      QColor fc = ToQColor(panel->GetFont()->GetColor());
      p.setPen(fc.isValid() ? fc : QColor(0, 0, 0));
      p.setFont(font());
      p.drawText(rect().adjusted(2, 0, -2, 0), flags | Qt::TextShowMnemonic, text);
    }
  }

 public:
  Caption shownCaption() override {
    auto* panel = dynamic_cast<TPanel*>(control_);
    if (!panel || panel->GetText().empty()) return Caption();
    const QString text = ToQString(panel->GetText());
    const QRect room = rect().adjusted(2, 0, -2, 0);
    QRect extent = QFontMetrics(font()).boundingRect(QRect(0, 0, 0, 0), Qt::TextShowMnemonic, text);
    const int x = panel->Alignment == taLeftJustify ? room.left()
                  : panel->Alignment == taRightJustify ? room.right() + 1 - extent.width()
                                                       : room.left() + (room.width() - extent.width()) / 2;
    extent.moveTo(x, (height() - extent.height()) / 2);
    return {CaptionAsShown(text), extent, room};
  }
};

// Drawn as the platform draws a group box: an etched frame whose top line runs through the
// middle of the caption (the caption interrupts it), so that children placed a caption's
// height below the top stay clear of the frame.
class GroupBoxWidget : public Presenter<QGroupBox> {
 public:
  using Presenter::Presenter;

 protected:
  void syncSpecific(TViewChange what) override {
    auto* wc = static_cast<TWinControl*>(control_);
    setTitle(ToQString(wc->GetText()));
    ApplyBackground(this, EffectiveColor(wc), !wc->ParentBackground);
    update();
  }
  void paintEvent(QPaintEvent*) override {
    auto* wc = static_cast<TWinControl*>(control_);
    if (!wc) return;
    QPainter p(this);
    p.setFont(font());
    const QFontMetrics fm = p.fontMetrics();
    const QString text = ToQString(wc->GetText());
    const int mid = fm.height() / 2;
    const int w = width(), h = height();
    // The caption's span on the top line, with a little room on either side.
    int from = w, to = w;
    if (!text.isEmpty()) {
      from = 6;
      to = std::min(w - 2, from + 2 + captionWidth(fm, text) + 2);
    }
    const QColor dark(0xA0, 0xA0, 0xA0), light(0xFF, 0xFF, 0xFF);
    auto frame = [&](int o, const QColor& c) {
      p.setPen(c);
      const int r = w - 2 + o, b = h - 2 + o, t = mid + o;
      p.drawLine(o, t, o, b);          // left
      p.drawLine(o, b, r, b);          // bottom
      p.drawLine(r, t, r, b);          // right
      p.drawLine(o, t, from + o, t);   // top, before the caption
      if (to < r) p.drawLine(to + o, t, r, t);  // top, after it
    };
    frame(1, light);
    frame(0, dark);
    if (!text.isEmpty()) {
      QColor fc = ToQColor(wc->GetFont()->GetColor());
      p.setPen(wc->GetEnabled() ? (fc.isValid() ? fc : QColor(0, 0, 0)) : QColor(0x80, 0x80, 0x80));
      p.drawText(QRect(from + 2, 0, std::max(0, to - from - 2), fm.height()),
                 Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic, text);
    }
  }

 public:
  Caption shownCaption() override {
    auto* wc = static_cast<TWinControl*>(control_);
    if (!wc || wc->GetText().empty()) return Caption();
    const QString text = ToQString(wc->GetText());
    const QFontMetrics fm(font());
    // The caption starts 8 pixels in and needs 2 on its right before the frame's corner.
    return {CaptionAsShown(text), QRect(8, 0, captionWidth(fm, text), fm.height()),
            QRect(8, 0, std::max(0, width() - 2 - 2 - 8), std::max(fm.height(), height()))};
  }

 private:
  static int captionWidth(const QFontMetrics& fm, const QString& text) {
    return fm.boundingRect(QRect(0, 0, 0, 0), Qt::TextShowMnemonic, text).width();
  }
};

// ---------------------------------------------------------------------------------------
// Edits
// ---------------------------------------------------------------------------------------
// Byte offsets of the model's UTF-8 text and character positions of Qt's text.
int ByteOffset(const QString& s, int pos) { return static_cast<int>(s.left(pos).toUtf8().size()); }
int CharOffset(const String& s, int bytes) {
  bytes = std::clamp(bytes, 0, static_cast<int>(s.size()));
  return static_cast<int>(QString::fromUtf8(s.data(), bytes).size());
}

class EditWidget : public Presenter<QLineEdit> {
 public:
  EditWidget(TControl* c, QWidget* parent) : Presenter(c, parent) {
    // Whole-text edits (paste, drop, delete, characters beyond ASCII) reach the model as
    // text.  One the model refuses (a paste of anything but digits into a numbers-only box)
    // leaves the text as it was, with a beep, as a refused key does.
    QObject::connect(this, &QLineEdit::textEdited, this, [this](const QString& t) {
      if (syncing() || !control_) return;
      bool taken = true;
      Guard([&] {
        if (auto* e = edit()) taken = e->UserSetText(FromQString(t));
      });
      resync();
      if (!taken) QApplication::beep();
    });
  }
  TEdit* edit() const { return static_cast<TEdit*>(control_); }
  bool forwardsMouse() const override { return true; }

 protected:
  void syncSpecific(TViewChange what) override {
    TEdit* e = edit();
    bool all = what == TViewChange::Other;
    if (all || what == TViewChange::Text) {
      QString t = ToQString(e->GetText());
      if (t != text()) {
        setText(t);
        setCursorPosition(CharOffset(e->GetText(), e->GetSelStart() + e->GetSelLength()));
      }
    }
    if (all || what == TViewChange::Style) {
      setReadOnly(e->GetReadOnly());
      setEchoMode(e->GetPasswordChar() ? QLineEdit::Password : QLineEdit::Normal);
      setFrame(e->GetBorderStyle() != bsNone);
    }
    if (all || what == TViewChange::Color || what == TViewChange::Font) {
      ApplyFieldColor(this, EffectiveColor(e));
      ApplyTextColor(this, e->GetFont()->GetColor());
    }
  }
  void keyPressEvent(QKeyEvent* ev) override {
    TEdit* e = edit();
    if (!e || MenuKey(this, this, ev)) return;
    // The caret and selection go to the model first, so that a character typed there
    // lands where the user sees the caret.
    if (!ev->text().isEmpty()) {
      QString t = text();
      int start = hasSelectedText() ? selectionStart() : cursorPosition();
      int len = hasSelectedText() ? static_cast<int>(selectedText().size()) : 0;
      SyncScope s(syncing_);
      e->SetSelStart(ByteOffset(t, start));
      e->SetSelLength(ByteOffset(t, start + len) - ByteOffset(t, start));
    }
    const String before = e->GetText();
    if (TypeCharacter(ev)) {
      // A numbers-only box that kept its text refused a printable character that is no digit.
      const char16_t ch = ev->text().size() == 1 ? ev->text()[0].unicode() : 0;
      if ((e = edit()) && e->GetNumbersOnly() && !e->GetReadOnly() && ch >= 0x20 && ch < 0x7F &&
          !(ch >= '0' && ch <= '9') && e->GetText() == before)
        QApplication::beep();
      resync();
      return;
    }
    QLineEdit::keyPressEvent(ev);
  }
  bool KeyConsumed(char16_t ch) override { return true; }

 private:
  void resync() {
    TEdit* e = edit();
    if (!e) return;
    SyncScope s(syncing_);
    QString t = ToQString(e->GetText());
    if (t != text()) setText(t);
    setCursorPosition(CharOffset(e->GetText(), e->GetSelStart() + e->GetSelLength()));
  }
};

// ---------------------------------------------------------------------------------------
// Buttons, check boxes, radio buttons: the model decides the state; Qt only shows it.
// ---------------------------------------------------------------------------------------
template <class Base>
class ButtonPresenter : public Presenter<Base> {
 public:
  using Presenter<Base>::Presenter;

 protected:
  void nextCheckState() override {}
  // The platform's keys of a button: Return acts once, on the press, through the model's
  // dialog keys (the focused button, else the form's default button); its release does
  // nothing, so a window that closed on the press and gave the focus back here is not
  // clicked again.  Space clicks on the release, and only when its press came to this
  // same button.  A held Space clicks once: a repeat that Qt took for a release and a fresh
  // press (KeyRepeats) has clicked on that release, and its press, the key still down, is no
  // new press.
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Space) {
      if (!KeyRepeats(e)) spacePressed_ = true;
      e->accept();
      return;
    }
    Presenter<Base>::keyPressEvent(e);
  }
  void keyReleaseEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
      e->accept();
      return;
    }
    if (e->key() == Qt::Key_Space) {
      e->accept();
      if (e->isAutoRepeat() || !spacePressed_) return;
      spacePressed_ = false;
      Guard([this] {
        if (this->control_ && this->control_->GetEnabled()) this->control_->Perform(BM_CLICK, 0, 0);
      });
      return;
    }
    Presenter<Base>::keyReleaseEvent(e);
  }
  void focusOutEvent(QFocusEvent* e) override {
    spacePressed_ = false;
    Presenter<Base>::focusOutEvent(e);
  }
  // Return has clicked (the model's dialog keys) and goes no further; Space waits for its
  // release.
  bool KeyConsumed(char16_t ch) override { return ch != ' '; }

  // The caption of a button, check box or radio button and the room the style gives it.
  ControlWidget::Caption buttonCaption(QStyle::SubElement contents) {
    if (this->text().isEmpty()) return ControlWidget::Caption();
    QStyleOptionButton opt;
    this->initStyleOption(&opt);
    const QRect room = this->style()->subElementRect(contents, &opt, this);
    const QFontMetrics fm(this->font());
    QRect extent = fm.boundingRect(QRect(0, 0, 0, 0), Qt::TextShowMnemonic, this->text());
    // Check boxes and radio buttons start their text at the room's left, push buttons centre it.
    const int x = contents == QStyle::SE_PushButtonContents ? room.left() + (room.width() - extent.width()) / 2
                  : this->layoutDirection() == Qt::RightToLeft ? room.right() + 1 - extent.width()
                                                                : room.left();
    extent.moveTo(x, room.top() + (room.height() - extent.height()) / 2);
    return {CaptionAsShown(this->text()), extent, room};
  }

 private:
  bool spacePressed_ = false;
};

class PushButtonWidget : public ButtonPresenter<QPushButton> {
 public:
  using ButtonPresenter::ButtonPresenter;

 protected:
  void syncSpecific(TViewChange what) override {
    setText(ToQString(control_->GetText()));
    auto* b = static_cast<TButton*>(control_);
    setDefault(b->Default);
    setAutoDefault(false);
  }

 public:
  Caption shownCaption() override { return buttonCaption(QStyle::SE_PushButtonContents); }
};

class CheckBoxWidget : public ButtonPresenter<QCheckBox> {
 public:
  using ButtonPresenter::ButtonPresenter;

 protected:
  void syncSpecific(TViewChange what) override {
    auto* b = static_cast<TCheckBox*>(control_);
    setText(ToQString(b->GetText()));
    setTristate(b->GetAllowGrayed() || b->GetState() == cbGrayed);
    setCheckState(b->GetState() == cbChecked ? Qt::Checked : b->GetState() == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
    setLayoutDirection(b->GetAlignment() == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
    ApplyBackground(this, EffectiveColor(b), !b->ParentBackground);
  }

 public:
  Caption shownCaption() override { return buttonCaption(QStyle::SE_CheckBoxContents); }
};

class RadioWidget : public ButtonPresenter<QRadioButton> {
 public:
  RadioWidget(TControl* c, QWidget* parent) : ButtonPresenter(c, parent) { setAutoExclusive(false); }

 protected:
  void syncSpecific(TViewChange what) override {
    auto* b = static_cast<TRadioButton*>(control_);
    setText(ToQString(b->GetText()));
    setChecked(b->GetChecked());
    setLayoutDirection(b->GetAlignment() == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
    ApplyBackground(this, EffectiveColor(b), !b->ParentBackground);
  }

 public:
  Caption shownCaption() override { return buttonCaption(QStyle::SE_RadioButtonContents); }
};

// ---------------------------------------------------------------------------------------
// Combo boxes
// ---------------------------------------------------------------------------------------
class ComboWidget : public Presenter<QComboBox> {
 public:
  ComboWidget(TControl* c, QWidget* parent) : Presenter(c, parent) {
    QObject::connect(this, qOverload<int>(&QComboBox::activated), this, [this](int i) {
      if (syncing() || !control_) return;
      Guard([&] {
        if (auto* cb = combo()) cb->UserSelect(i);
      });
    });
  }
  TComboBox* combo() const { return static_cast<TComboBox*>(control_); }
  bool forwardsMouse() const override { return false; }
  // The line edit's caret and selection, as the model counts them (bytes).
  void caretToModel() {
    TComboBox* cb = combo();
    QLineEdit* le = lineEdit();
    if (!cb || !le) return;
    const QString t = le->text();
    const int start = le->hasSelectedText() ? le->selectionStart() : le->cursorPosition();
    const int len = le->hasSelectedText() ? static_cast<int>(le->selectedText().size()) : 0;
    SyncScope s(syncing_);
    cb->SetSelStart(ByteOffset(t, start));
    cb->SetSelLength(ByteOffset(t, start + len) - ByteOffset(t, start));
  }
  void caretFromModel() {
    TComboBox* cb = combo();
    QLineEdit* le = lineEdit();
    if (!cb || !le) return;
    SyncScope s(syncing_);
    const QString t = ToQString(cb->GetText());
    if (t != le->text()) le->setText(t);
    le->setCursorPosition(CharOffset(cb->GetText(), cb->GetSelStart() + cb->GetSelLength()));
  }
  void showPopup() override {
    if (!inPopup_ && control_) {
      // The drop-down handler may still fill the list.
      inPopup_ = true;
      Guard([this] {
        if (auto* cb = combo()) cb->SetDroppedDown(true);
      });
      inPopup_ = false;
    }
    if (control_) openPopup();
  }
  // Each item as the closed drop-down shows it when chosen.
  std::vector<Caption> shownCaptions() override {
    std::vector<Caption> out;
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    const QRect room = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
    const QFontMetrics fm(font());
    for (int i = 0; i < count(); ++i) {
      const QString t = itemText(i);
      if (t.isEmpty()) continue;
      QRect extent(room.left(), room.top(), fm.horizontalAdvance(t), fm.height());
      out.push_back({t, extent, room, QStringLiteral("item %1").arg(i)});
    }
    return out;
  }
  void hidePopup() override {
    QComboBox::hidePopup();
    if (!inPopup_ && control_) {
      inPopup_ = true;
      Guard([this] {
        if (auto* cb = combo()) cb->SetDroppedDown(false);
      });
      inPopup_ = false;
    }
  }

 protected:
  void syncSpecific(TViewChange what) override {
    TComboBox* cb = combo();
    bool all = what == TViewChange::Other;
    if (all || what == TViewChange::Style) {
      bool editable = cb->GetStyle() == csDropDown || cb->GetStyle() == csSimple;
      if (editable != isEditable()) {
        setEditable(editable);
        // The model owns the list: Return adds nothing to it.
        setInsertPolicy(QComboBox::NoInsert);
        if (editable && lineEdit())
          QObject::connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& t) {
            if (syncing() || !control_) return;
            Guard([&] {
              if (auto* c = combo()) c->UserSetText(FromQString(t));
            });
            // What the model took (a paste cut to the room left), the caret after it.
            if (control_) caretFromModel();
          });
      }
      setMaxVisibleItems(std::max(1, cb->GetDropDownCount()));
      if (!inPopup_) {
        inPopup_ = true;
        if (cb->GetDroppedDown() && !view()->isVisible()) openPopup();
        if (!cb->GetDroppedDown() && view()->isVisible()) QComboBox::hidePopup();
        inPopup_ = false;
      }
    }
    if (all || what == TViewChange::Items) {
      TStrings* items = cb->GetItems();
      QStringList list;
      for (int i = 0; i < items->GetCount(); ++i) list << ToQString(items->Get(i));
      bool same = list.size() == count();
      for (int i = 0; same && i < list.size(); ++i) same = itemText(i) == list[i];
      if (!same) {
        clear();
        addItems(list);
      }
    }
    if (all || what == TViewChange::Items || what == TViewChange::Selection || what == TViewChange::Text) {
      setCurrentIndex(cb->GetItemIndex());
      if (isEditable()) {
        QString t = ToQString(cb->GetText());
        if (lineEdit() && lineEdit()->text() != t) lineEdit()->setText(t);
      }
    }
  }
  // Characters typed into a drop-down combo reach the model (OnKeyPress, then the model
  // puts them into its text at the caret); what the model has is shown.  A drop-down list
  // takes no text.
  void keyPressEvent(QKeyEvent* e) override {
    if (!control_ || MenuKey(this, this, e)) return;
    if (isEditable() && !e->text().isEmpty()) caretToModel();
    if (TypeCharacter(e)) {
      if (isEditable()) caretFromModel();
      return;
    }
    QComboBox::keyPressEvent(e);
    if (dialogKeyDone_) e->accept();
  }
  bool KeyConsumed(char16_t ch) override {
    if (ch == 13 || ch == 27) return false;
    return ch != ' ' || isEditable();
  }

  // Drops the list down, at least as wide as the model's dropped width: from the box's left
  // edge to the right, moved left where the screen ends.
  void openPopup() {
    QComboBox::showPopup();
    TComboBox* cb = combo();
    QWidget* list = view()->window();
    if (!cb || list == this || !list->isVisible() || cb->GetDroppedWidth() <= list->width()) return;
    QRect g = list->geometry();
    g.setWidth(cb->GetDroppedWidth());
    if (const QScreen* s = list->screen()) {
      const QRect room = s->availableGeometry();
      if (g.right() > room.right()) g.moveRight(room.right());
      if (g.left() < room.left()) g.moveLeft(room.left());
    }
    list->setGeometry(g);
  }

 private:
  bool inPopup_ = false;
};

// ---------------------------------------------------------------------------------------
// List boxes and list views
// ---------------------------------------------------------------------------------------
class ListBoxWidget : public Presenter<QListWidget> {
 public:
  using Presenter::Presenter;
  TListBox* box() const { return static_cast<TListBox*>(control_); }
  bool forwardsMouse() const override { return false; }

 protected:
  void syncSpecific(TViewChange what) override {
    TListBox* b = box();
    bool all = what == TViewChange::Other;
    if (all || what == TViewChange::Items) {
      // Only the rows whose text differs are written; rows that come or go at the end.
      TStrings* items = b->GetItems();
      const int n = items->GetCount();
      while (count() > n) delete takeItem(count() - 1);
      for (int i = 0; i < n; ++i) {
        QString t = ToQString(items->Get(i));
        if (i >= count()) addItem(t);
        else if (item(i)->text() != t) item(i)->setText(t);
      }
    }
    setSelectionMode(b->MultiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    QSignalBlocker block(this);
    for (int i = 0; i < count(); ++i) {
      const bool want = b->GetSelected(i) || i == b->GetItemIndex();
      if (item(i)->isSelected() != want) item(i)->setSelected(want);
    }
    if (b->GetItemIndex() >= 0 && b->GetItemIndex() < count() && currentRow() != b->GetItemIndex())
      setCurrentRow(b->GetItemIndex(), QItemSelectionModel::NoUpdate);
  }
  void mousePressEvent(QMouseEvent* e) override {
    QPointer<QWidget> self(this);
    QListWidget::mousePressEvent(e);
    if (!self || !control_) return;
    QModelIndex idx = indexAt(e->position().toPoint());
    int row = idx.isValid() ? idx.row() : -1;
    TPoint p = MouseInput::Local(this, this, e->globalPosition(), e->position());
    TMouseButton b = ToButton(e->button());
    TShiftState s = ToShift(e->modifiers(), e->buttons());
    Guard([&] {
      if (row >= 0 && box()) box()->UserSelect(row);
      if (control_) control_->MouseDown(b, s, p.X, p.Y);
    });
    if (self) sync(TViewChange::Selection);
    if (self) MouseInput::RightPressOpensMenu(this, this, e);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    QPointer<QWidget> self(this);
    QListWidget::mouseReleaseEvent(e);
    if (!self || !control_) return;
    TPoint p = MouseInput::Local(this, this, e->globalPosition(), e->position());
    TMouseButton b = ToButton(e->button());
    TShiftState s = ToShift(e->modifiers(), e->buttons());
    if (MouseInput::RightReleaseTaken(e)) return;
    Guard([&] {
      // The right button's release goes the platform's way (it opens the popup menu).
      if (!control_) return;
      if (b == mbRight) VclInput::MouseUp(control_, b, s, p.X, p.Y);
      else control_->MouseUp(b, s, p.X, p.Y);
    });
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    QListWidget::mouseDoubleClickEvent(e);
    Guard([&] {
      if (control_) control_->DblClick();
    });
  }
  // A key that moves the current row (the arrows, Page Up and Down, Home and End) selects
  // that row in the model as a click does; so does a typed character, after the model's
  // OnKeyPress: it goes to the next row that starts with it (with what was typed just before,
  // as in a list view).
  void keyPressEvent(QKeyEvent* e) override {
    QPointer<QWidget> self(this);
    const int before = currentRow();
    Presenter::keyPressEvent(e);
    if (!self || !control_ || currentRow() == before || currentRow() < 0) return;
    const int row = currentRow();
    Guard([&] {
      if (box()) box()->UserSelect(row);
    });
    if (self) sync(TViewChange::Selection);
  }
  bool KeyConsumed(char16_t ch) override { return ch < 0x20 && ch != 13 && ch != 27; }
};

// Draws a list view's cells without the focus frame of the current cell: the list draws one
// round the current row.
class RowFocusDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override {
    QStyledItemDelegate::initStyleOption(o, i);
    o->state &= ~QStyle::State_HasFocus;
  }
};

class ListViewWidget : public Presenter<QTableWidget> {
 public:
  ListViewWidget(TControl* c, QWidget* parent) : Presenter(c, parent) {
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setSectionsClickable(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // A list of rows, as the platform's: Tab leaves the list, and the focus frame is the
    // current row's, not one cell's.
    setTabKeyNavigation(false);
    setItemDelegate(new RowFocusDelegate(this));
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    QObject::connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int col) {
      Guard([&] {
        if (auto* lv = listView()) lv->UserColumnClick(col);
      });
    });
  }
  TListView* listView() const { return static_cast<TListView*>(control_); }
  bool forwardsMouse() const override { return false; }
  // The column headers, each in its column less the header's margins, where its alignment
  // puts it.
  std::vector<Caption> shownCaptions() override {
    std::vector<Caption> out;
    if (!horizontalHeader()->isVisibleTo(this) && !(listView() && listView()->GetShowColumnHeaders())) return out;
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, horizontalHeader());
    const QFontMetrics fm(horizontalHeader()->font());
    for (int i = 0; i < columnCount(); ++i) {
      const QTableWidgetItem* h = horizontalHeaderItem(i);
      if (!h || h->text().isEmpty()) continue;
      const QRect room(margin, 0, std::max(0, columnWidth(i) - 2 * margin), fm.height());
      const int w = fm.horizontalAdvance(h->text());
      const int align = h->textAlignment();
      const int x = (align & Qt::AlignRight) ? room.right() + 1 - w
                    : (align & Qt::AlignHCenter) ? room.left() + (room.width() - w) / 2
                                                 : room.left();
      out.push_back({h->text(), QRect(x, 0, w, fm.height()), room, QStringLiteral("column %1").arg(i)});
    }
    return out;
  }

 protected:
  void syncSpecific(TViewChange what) override {
    TListView* lv = listView();
    bool all = what == TViewChange::Other;
    if (all || what == TViewChange::Style) {
      setShowGrid(lv->GetGridLines());
      horizontalHeader()->setVisible(lv->GetShowColumnHeaders() && lv->GetViewStyle() == vsReport);
      setSelectionMode(lv->GetMultiSelect() ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
      setFrameShape(lv->GetBorderStyle() == bsNone ? QFrame::NoFrame : QFrame::StyledPanel);
    }
    if (all || what == TViewChange::Style || what == TViewChange::Text) {
      rowsPending_ = false;
      rebuild();
    }
    if (what == TViewChange::Items) rowsChanged();
    if (all || what == TViewChange::Selection) syncSelection();
    if (all || what == TViewChange::Color) ApplyFieldColor(this, EffectiveColor(lv));
  }
  void mousePressEvent(QMouseEvent* e) override {
    QPointer<QWidget> self(this);
    QTableWidget::mousePressEvent(e);
    if (!self || !control_) return;
    int row = rowAt(static_cast<int>(e->position().y()));
    TPoint p = MouseInput::Local(this, this, e->globalPosition(), e->position());
    TMouseButton b = ToButton(e->button());
    TShiftState s = ToShift(e->modifiers(), e->buttons());
    Guard([&] {
      if (listView()) listView()->UserSelect(row);
      if (control_) control_->MouseDown(b, s, p.X, p.Y);
    });
    if (self) syncSelection();
    if (self) MouseInput::RightPressOpensMenu(this, this, e);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    QPointer<QWidget> self(this);
    QTableWidget::mouseReleaseEvent(e);
    if (!self || !control_) return;
    TPoint p = MouseInput::Local(this, this, e->globalPosition(), e->position());
    TMouseButton b = ToButton(e->button());
    TShiftState s = ToShift(e->modifiers(), e->buttons());
    if (MouseInput::RightReleaseTaken(e)) return;
    Guard([&] {
      // The right button's release goes the platform's way (it opens the popup menu).
      if (!control_) return;
      if (b == mbRight) VclInput::MouseUp(control_, b, s, p.X, p.Y);
      else control_->MouseUp(b, s, p.X, p.Y);
    });
    if (self) syncSelection();
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    QPointer<QWidget> self(this);
    QTableWidget::mouseDoubleClickEvent(e);
    if (!self || !control_) return;
    int row = rowAt(static_cast<int>(e->position().y()));
    Guard([&] {
      if (listView()) listView()->UserDblClick(row);
    });
    if (self) syncSelection();
  }
  // Home and End go to the first and the last row, as in every list of the desktop (the
  // table's own go to the first and last column); the column stays, so nothing scrolls
  // sideways.
  QModelIndex moveCursor(CursorAction a, Qt::KeyboardModifiers m) override {
    if ((a == MoveHome || a == MoveEnd) && rowCount() > 0)
      return model()->index(a == MoveHome ? 0 : rowCount() - 1, std::max(0, currentColumn()));
    return QTableWidget::moveCursor(a, m);
  }
  // The focus frame round the whole current row.
  void paintEvent(QPaintEvent* e) override {
    QTableWidget::paintEvent(e);
    const int row = currentRow();
    if (!hasFocus() || row < 0 || columnCount() <= 0) return;
    const QRect first = visualRect(model()->index(row, 0));
    const QRect last = visualRect(model()->index(row, columnCount() - 1));
    if (!first.isValid() || !last.isValid()) return;
    QPainter painter(viewport());
    QStyleOptionFocusRect o;
    o.initFrom(this);
    o.rect = QRect(first.topLeft(), last.bottomRight());
    o.backgroundColor = palette().color(QPalette::Base);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &o, &painter, this);
  }
  void currentChanged(const QModelIndex& now, const QModelIndex& before) override {
    QTableWidget::currentChanged(now, before);
    viewport()->update();
  }
  void focusInEvent(QFocusEvent* e) override {
    QTableWidget::focusInEvent(e);
    viewport()->update();
  }
  void focusOutEvent(QFocusEvent* e) override {
    QTableWidget::focusOutEvent(e);
    viewport()->update();
  }
  void keyPressEvent(QKeyEvent* e) override {
    if (MenuKey(this, this, e)) return;
    QPointer<QWidget> self(this);
    int before = currentRow();
    QTableWidget::keyPressEvent(e);
    if (!self || !control_) return;
    if (currentRow() != before && currentRow() >= 0) {
      int row = currentRow();
      Guard([&] {
        if (listView()) listView()->UserSelect(row);
      });
      if (self) syncSelection();
    }
  }

 private:
  // What one cell shows, as the model gave it.  A refresh compares the model's rows with
  // these and touches only the cells that differ (a list refreshed on a timer mostly sets what
  // it shows already); rows that come or go are added or removed at the end, and rows whose
  // order changed are rewritten cell by cell, so the items, the selection and the scroll
  // position stay.
  struct Shown {
    String text;
    int image = -1;
    Qt::Alignment align;
  };
  // The icons of the small-image list, made once per picture while the list is unchanged.
  const QIcon& iconOf(int index) {
    static const QIcon none;
    if (index < 0 || index >= static_cast<int>(icons_.size())) return none;
    if (!iconMade_[static_cast<size_t>(index)]) {
      const TPixelImage* img = iconList_ ? iconList_->Image(index) : nullptr;
      if (img) icons_[static_cast<size_t>(index)] = QIcon(ToQPixmap(*img));
      iconMade_[static_cast<size_t>(index)] = true;
    }
    return icons_[static_cast<size_t>(index)];
  }
  void rebuild() {
    TListView* lv = listView();
    QSignalBlocker block(this);
    TListColumns* cols = lv->GetColumns();
    const int ncols = cols->GetCount();
    const int ncol = std::max(1, ncols);
    // Other pictures or other columns: every cell is written again (the items stay).
    TImageList* images = lv->GetSmallImages();
    const unsigned imageChanges = images ? images->GetChangeCount() : 0;
    if (images != iconList_ || imageChanges != iconChanges_) {
      iconList_ = images;
      iconChanges_ = imageChanges;
      icons_.assign(images ? static_cast<size_t>(images->GetCount()) : 0, QIcon());
      iconMade_.assign(icons_.size(), false);
      shown_.clear();
    }
    if (columnCount() != ncol) {
      setColumnCount(ncol);
      shown_.clear();
      captions_.clear();
    }
    std::vector<String> captions;
    std::vector<Qt::Alignment> aligns(static_cast<size_t>(ncol), Qt::AlignLeft | Qt::AlignVCenter);
    for (int i = 0; i < ncols; ++i) {
      TListColumn* col = cols->GetItem(i);
      captions.push_back(col->GetCaption());
      if (i >= static_cast<int>(widths_.size()) || widths_[static_cast<size_t>(i)] != col->GetWidth())
        setColumnWidth(i, col->GetWidth());
      TAlignment a = col->GetAlignment();
      aligns[static_cast<size_t>(i)] =
          (a == taRightJustify ? Qt::AlignRight : a == taCenter ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
    }
    widths_.resize(static_cast<size_t>(ncols));
    for (int i = 0; i < ncols; ++i) widths_[static_cast<size_t>(i)] = cols->GetItem(i)->GetWidth();
    if (ncols > 0 && captions != captions_) {
      QStringList headers;
      for (const String& c : captions) headers << ToQString(c);
      setHorizontalHeaderLabels(headers);
      headerAligns_.clear();
    }
    captions_ = std::move(captions);
    // A heading stands where its column's alignment puts the cells (left by default), not
    // in the middle of its column.
    std::vector<Qt::Alignment> headerAligns(aligns.begin(), aligns.begin() + ncols);
    if (headerAligns != headerAligns_) {
      for (int i = 0; i < ncols; ++i)
        if (QTableWidgetItem* h = horizontalHeaderItem(i)) h->setTextAlignment(headerAligns[static_cast<size_t>(i)]);
      headerAligns_ = std::move(headerAligns);
    }
    if (images && iconSize() != QSize(images->GetWidth(), images->GetHeight()))
      setIconSize(QSize(images->GetWidth(), images->GetHeight()));
    const int rowHeight = std::max(fontMetrics().height() + 4, images ? images->GetHeight() + 2 : 0);
    if (verticalHeader()->defaultSectionSize() != rowHeight) verticalHeader()->setDefaultSectionSize(rowHeight);

    TListItems* items = lv->GetItems();
    const int nrows = items->GetCount();
    if (rowCount() != nrows) setRowCount(nrows);
    shown_.resize(static_cast<size_t>(nrows));
    for (int r = 0; r < nrows; ++r) {
      TListItem* it = items->GetItem(r);
      std::vector<Shown>& row = shown_[static_cast<size_t>(r)];
      const bool fresh = row.size() != static_cast<size_t>(ncol);
      if (fresh) row.assign(static_cast<size_t>(ncol), Shown());
      TStrings* subs = it->GetSubItems();
      for (int c = 0; c < ncol; ++c) {
        String text;
        int image = -1;
        if (c == 0) {
          text = it->GetCaption();
          image = it->GetImageIndex();
        } else if (c - 1 < subs->GetCount()) {
          text = subs->Get(c - 1);
          image = it->GetSubItemImage(c - 1);
        }
        const Qt::Alignment align = aligns[static_cast<size_t>(c)];
        Shown& was = row[static_cast<size_t>(c)];
        QTableWidgetItem* cell = item(r, c);
        if (!fresh && cell && was.text == text && was.image == image && was.align == align) continue;
        if (!cell) {
          cell = new QTableWidgetItem;
          cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
          setItem(r, c, cell);
        }
        if (fresh || was.text != text) cell->setText(ToQString(text));
        if (fresh || was.image != image) cell->setIcon(iconOf(image));
        if (fresh || was.align != align) cell->setTextAlignment(align);
        was.text = std::move(text);
        was.image = image;
        was.align = align;
      }
    }
  }
  // Takes over the model's selection; a selection that already matches is left alone (so an
  // unchanged refresh neither repaints nor scrolls).
  void syncSelection() {
    TListView* lv = listView();
    if (!lv) return;
    QSignalBlocker block(this);
    QSignalBlocker blockSel(selectionModel());
    flushRows();
    TListItems* items = lv->GetItems();
    const int n = std::min(items->GetCount(), rowCount());
    int focus = -1;
    // The rows whose selection changes.  The selection model is silent here, so that a
    // selection set from code neither scrolls the list nor comes back as the user's; the
    // table then repaints only what it is told: these rows, and the focus frame's old and
    // new rows.
    std::vector<int> changed;
    for (int r = 0; r < rowCount(); ++r) {
      const bool want = r < n && items->GetItem(r)->GetSelected();
      if (want && focus < 0) focus = r;
      if (want != selectionModel()->isRowSelected(r, QModelIndex())) changed.push_back(r);
    }
    if (!changed.empty()) {
      clearSelection();
      for (int r = 0; r < n; ++r)
        if (items->GetItem(r)->GetSelected())
          selectionModel()->select(model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    if (focus >= 0 && currentRow() != focus) {
      changed.push_back(currentRow());  // its focus frame goes
      setCurrentCell(focus, 0, QItemSelectionModel::NoUpdate);
      changed.push_back(focus);
    }
    for (int r : changed) repaintRow(r);
  }
  void repaintRow(int r) {
    if (r < 0 || r >= rowCount()) return;
    viewport()->update(QRect(0, rowViewportPosition(r), viewport()->width(), rowHeight(r)));
  }
  // Changes of the rows are taken over once the model's handler has returned (or at once
  // when the selection changes): a list emptied and filled again row by row, without
  // BeginUpdate, is then compared whole with what is shown.
  void rowsChanged() {
    if (rowsPending_) return;
    rowsPending_ = true;
    QTimer::singleShot(0, this, [this] {
      if (rowsPending_ && control_) syncSelection();
    });
  }
  void flushRows() {
    if (!rowsPending_) return;
    rowsPending_ = false;
    rebuild();
  }
  std::vector<std::vector<Shown>> shown_;
  bool rowsPending_ = false;
  std::vector<String> captions_;
  std::vector<Qt::Alignment> headerAligns_;
  std::vector<int> widths_;
  TImageList* iconList_ = nullptr;
  unsigned iconChanges_ = 0;
  std::vector<QIcon> icons_;
  std::vector<bool> iconMade_;
};

// ---------------------------------------------------------------------------------------
// Track bars and progress bars
// ---------------------------------------------------------------------------------------
class TrackBarWidget : public Presenter<QSlider> {
 public:
  TrackBarWidget(TControl* c, QWidget* parent) : Presenter(c, parent) {
    QObject::connect(this, &QSlider::valueChanged, this, [this](int v) {
      if (syncing() || !control_) return;
      Guard([&] {
        if (auto* t = bar()) t->UserSetPosition(v);
      });
      if (isSliderDown()) QToolTip::showText(QCursor::pos(), QString::number(v), this);
    });
  }
  TTrackBar* bar() const { return static_cast<TTrackBar*>(control_); }
  bool forwardsMouse() const override { return false; }

 protected:
  void syncSpecific(TViewChange) override {
    TTrackBar* t = bar();
    setOrientation(t->Orientation == trVertical ? Qt::Vertical : Qt::Horizontal);
    setRange(t->GetMin(), t->GetMax());
    setValue(t->GetPosition());
    setPageStep(t->PageSize);
    setSingleStep(t->LineSize);
    setTickInterval(t->Frequency);
    setTickPosition(t->TickStyle == tsNone ? QSlider::NoTicks
                    : t->TickMarks == tmTopLeft ? QSlider::TicksAbove
                    : t->TickMarks == tmBoth ? QSlider::TicksBothSides : QSlider::TicksBelow);
  }
};

class ProgressWidget : public Presenter<QProgressBar> {
 public:
  using Presenter::Presenter;

 protected:
  void syncSpecific(TViewChange) override {
    auto* p = static_cast<TProgressBar*>(control_);
    setTextVisible(false);
    setRange(p->GetMin(), p->GetMax());
    setValue(std::clamp(p->GetPosition(), p->GetMin(), p->GetMax()));
  }
};

}  // namespace

// ---------------------------------------------------------------------------------------
ControlWidget* AsControlWidget(QWidget* w) { return dynamic_cast<ControlWidget*>(w); }

QString CaptionAsShown(const QString& caption) {
  if (!caption.contains(QLatin1Char('&'))) return caption;
  QString r;
  r.reserve(caption.size());
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] == QLatin1Char('&')) {
      if (i + 1 >= caption.size()) break;  // a lone mark at the end shows nothing
      ++i;                                 // "&&" shows "&"; "&x" shows x
    }
    r += caption[i];
  }
  return r;
}

ControlWidget* CreateControlWidget(TControl* c, QWidget* parent) {
  if (dynamic_cast<TLabel*>(c)) return new LabelWidget(c, parent);
  if (dynamic_cast<TImage*>(c)) return new ImageWidget(c, parent);
  if (dynamic_cast<TEdit*>(c)) return new EditWidget(c, parent);
  if (dynamic_cast<TButton*>(c)) return new PushButtonWidget(c, parent);
  if (dynamic_cast<TCheckBox*>(c)) return new CheckBoxWidget(c, parent);
  if (dynamic_cast<TRadioButton*>(c)) return new RadioWidget(c, parent);
  if (dynamic_cast<TGroupBox*>(c)) return new GroupBoxWidget(c, parent);
  if (dynamic_cast<TComboBox*>(c)) return new ComboWidget(c, parent);
  if (dynamic_cast<TListBox*>(c)) return new ListBoxWidget(c, parent);
  if (dynamic_cast<TListView*>(c)) return new ListViewWidget(c, parent);
  if (dynamic_cast<TTrackBar*>(c)) return new TrackBarWidget(c, parent);
  if (dynamic_cast<TProgressBar*>(c)) return new ProgressWidget(c, parent);
  if (dynamic_cast<TWinControl*>(c)) return new ContainerWidget(c, parent);
  return new PlainGraphicWidget(c, parent);
}

// ---------------------------------------------------------------------------------------
// Forms
// ---------------------------------------------------------------------------------------
namespace {
xcb_connection_t* XConnection() {
  xcb_connection_t* c = X11Connection();
  return c && !xcb_connection_has_error(c) ? c : nullptr;
}

// Where the window system places the form windows, in device pixels.  Qt tells a move only
// when the logical place changes, and at a fractional scale the window manager may move a
// window by a device pixel within one logical place: the windows placed against the main
// window take their places from the device pixels it stands at.
// One for each application object, which owns it.
class DevicePlaces : public QObject, public QAbstractNativeEventFilter {
 public:
  explicit DevicePlaces(QObject* app) : QObject(app) { setObjectName("vo-device-places"); }
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    auto* e = static_cast<xcb_generic_event_t*>(message);
    if ((e->response_type & 0x7F) != XCB_CONFIGURE_NOTIFY) return false;
    auto* n = reinterpret_cast<xcb_configure_notify_event_t*>(e);
    FormWindow* fw = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* f = dynamic_cast<FormWindow*>(w); f && f->testAttribute(Qt::WA_WState_Created) &&
                                                  static_cast<xcb_window_t>(f->winId()) == n->window)
        fw = f;
    if (!fw) return false;
    QPoint at(n->x, n->y);
    // A notice from the window manager has the place on the screen; the server's own has it
    // in the frame the window manager put the window in.
    if (!(e->response_type & 0x80)) {
      xcb_connection_t* c = XConnection();
      if (!c) return false;
      xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
      if (!it.rem) return false;
      xcb_translate_coordinates_reply_t* r =
          xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, n->window, it.data->root, 0, 0), nullptr);
      if (!r) return false;
      at = QPoint(r->dst_x, r->dst_y);
      free(r);
    }
    fw->placedInDevicePixels(at);
    return false;
  }
};
}  // namespace

FormWindow::FormWindow(TForm* f) : QWidget(nullptr), ControlWidget(f) {
  setAttribute(Qt::WA_DeleteOnClose, false);
  setAttribute(Qt::WA_QuitOnClose, false);
  setMouseTracking(true);
  applyFlags(false);
  if (qApp && OnScreen() && XConnection() &&
      !qApp->findChild<QObject*>("vo-device-places", Qt::FindDirectChildrenOnly))
    qApp->installNativeEventFilter(new DevicePlaces(qApp));
}

std::optional<QPoint> FormWindow::devicePlace() const {
  if (!asked_.empty()) return asked_.back();
  return device_;
}

void FormWindow::ask(QPoint device) {
  if (!asked_.empty() && asked_.back() == device) return;
  asked_.push_back(device);
  constexpr size_t kAsked = 64;
  if (asked_.size() > kAsked) asked_.erase(asked_.begin(), asked_.end() - kAsked);
}

void FormWindow::placedInDevicePixels(QPoint device) {
  const std::optional<QPoint> was = devicePlace();
  // The answer to a place asked: those asked before it are over, and the window goes on to
  // the ones asked after it (a quick drag asks for many places before the first is answered).
  // Any other place is the desktop's (the window manager placed or moved the window, or kept
  // it where it was): nothing asked is pending any more.
  const auto answered = std::find(asked_.begin(), asked_.end(), device);
  if (answered == asked_.end()) asked_.clear();
  else asked_.erase(asked_.begin(), answered + 1);
  device_ = device;
  // The windows docked to a main window are placed against where it (or a window docked to
  // it) ends, never against a place it passed.
  if (devicePlace() == was || !form() || !(form()->HasDockedForms() || form()->DockedTo())) return;
  // After Qt has taken the notice (and the model the move, when the logical place changed).
  QTimer::singleShot(0, this, [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* fw = dynamic_cast<FormWindow*>(w); fw && fw->isVisible()) fw->placeInDevicePixels(false);
  });
}

void FormWindow::placeInDevicePixels(bool placedByModel) {
  TForm* f = form();
  if (!f || !isVisible() || !windowHandle() || !OnScreen()) return;
  const qreal r = windowHandle()->devicePixelRatio();
  if (r == std::floor(r)) return;
  // The window this one touches in the model's plane, side by side or one above the other: the
  // main window it is docked to (any main window with windows docked to it, for a window not
  // docked), else a window docked to the same main window that touches that.
  const int l = f->GetLeft(), t = f->GetTop(), rt = l + f->GetWidth(), b = t + f->GetHeight();
  TForm* host = f->DockedTo();
  FormWindow* mw = nullptr;
  int ml = 0, mt = 0, mr = 0, mb = 0;
  bool beside = false, aboveOrBelow = false;
  const auto touches = [](const TForm* a, const TForm* o, bool* side, bool* across) {
    const int al = a->GetLeft(), at = a->GetTop(), ar = al + a->GetWidth(), ab = at + a->GetHeight();
    const int ol = o->GetLeft(), ot = o->GetTop(), orr = ol + o->GetWidth(), ob = ot + o->GetHeight();
    *side = (al == orr || ar == ol) && at <= ob && ab >= ot;
    *across = (at == ob || ab == ot) && al <= orr && ar >= ol;
    return *side || *across;
  };
  for (int pass = 0; pass < (host ? 2 : 1) && !mw; ++pass)
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* fw = dynamic_cast<FormWindow*>(w);
      TForm* m = fw ? fw->form() : nullptr;
      if (!m || fw == this || !fw->isVisible() || !fw->devicePlace() || !fw->windowHandle() ||
          fw->windowHandle()->devicePixelRatio() != r)
        continue;
      bool s1 = false, s2 = false;
      // A window beside this one counts only when it touches the main window itself (so that no
      // two windows follow each other).
      if (pass == 0 ? (host ? m != host : !m->HasDockedForms())
                    : m->DockedTo() != host || !touches(m, host, &s1, &s2))
        continue;
      if (!touches(f, m, &beside, &aboveOrBelow)) continue;
      ml = m->GetLeft(), mt = m->GetTop(), mr = ml + m->GetWidth(), mb = mt + m->GetHeight();
      mw = fw;
      break;
    }
  // The work area that holds the window in the plane: its edges there are its device edges.
  const DesktopPlane plane = DesktopPlane::Current();
  const size_t monitor = plane.WorkAreaHolding(TRect(l, t, rt, b));
  const bool inArea = monitor < plane.Count();
  const TRect area = inArea ? plane.WorkArea(monitor) : TRect();
  const QRect device = inArea ? plane.DeviceWorkArea(monitor) : QRect();
  // Only a window against the main window (or one docked to it) follows that window's device
  // place; another one is placed here only as the model places it (the user's own place stays
  // as it is), and only without a frame (the window manager places a framed one by its frame).
  if (!mw && !(placedByModel && inArea && IsFramelessForm(f))) return;
  const QSize own(qRound(width() * r), qRound(height() * r));
  const QPoint md = mw ? *mw->devicePlace() : QPoint();
  const QSize ms = mw ? QSize(qRound(mw->width() * r), qRound(mw->height() * r)) : QSize();
  // Where Qt puts the window (by its monitor).
  const QPoint origin = windowHandle()->screen() ? windowHandle()->screen()->geometry().topLeft() : QPoint();
  const QPoint logical = plane.FromDesktop(QPoint(l, t));
  const QPoint qt = origin + QPoint(qRound((logical.x() - origin.x()) * r), qRound((logical.y() - origin.y()) * r));
  // Along each axis: across an edge it shares with the main window, edge on edge; in line
  // with the main window where the model has it so; on an edge of the work area, on its
  // device edge; else where Qt puts it.  Never past the work area the model keeps it in.
  const auto place = [&](bool across, bool inLine, int near, int far, int mFar, int mDevice, int mSize, int areaNear,
                         int areaFar, int devNear, int devSize, int size, int qtAt) {
    int at = qtAt;
    if (across) at = near == mFar ? mDevice + mSize : mDevice - size;
    else if (inLine) at = mDevice;
    else if (inArea && near == areaNear) at = devNear;
    else if (inArea && far == areaFar) at = devNear + devSize - size;
    if (inArea) at = std::max(devNear, std::min(at, devNear + devSize - size));
    return at;
  };
  const int x = place(beside, aboveOrBelow && l == ml, l, rt, mr, md.x(), ms.width(), area.Left, area.Right,
                      device.left(), device.width(), own.width(), qt.x());
  const int y = place(aboveOrBelow, beside && t == mt, t, b, mb, md.y(), ms.height(), area.Top, area.Bottom,
                      device.top(), device.height(), own.height(), qt.y());
  const QPoint to(x, y);
  if (!mw && to == qt) return;
  ownDevicePlace(to, QPoint(l, t), plane);
  // Asked already (the window goes there, whatever the window system said last), or there.
  if (devicePlace() == to) return;
  xcb_connection_t* c = XConnection();
  if (!c) return;
  const uint32_t at[] = {static_cast<uint32_t>(x), static_cast<uint32_t>(y)};
  xcb_configure_window(c, static_cast<xcb_window_t>(winId()), XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, at);
  xcb_flush(c);
  ask(to);
}

void FormWindow::applyFlags(bool modal) {
  TForm* f = form();
  if (!f) return;
  // The window style decides, as it does for a real window: a form whose caption was cleared
  // (the skinned windows) is frameless under any window manager, and only a thick frame
  // makes a window resizable.
  const DWORD style = f->GetWindowStyle();
  const bool frameless = IsFramelessForm(f);
  const bool sizeable = IsSizeableForm(f);
  Qt::WindowFlags fl = Qt::Window;
  if (frameless) {
    // A frameless window that holds the others is a dialog to the window manager all the
    // same, with the hints of the framed modal windows: transient for the program's windows
    // (its group), in the modal state.
    fl |= Qt::FramelessWindowHint;
    if (modal) fl |= Qt::Dialog;
  } else {
    fl |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (style & WS_SYSMENU) fl |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    // A modal window is not minimised on its own: the program would wait on a window the user
    // no longer sees.
    if ((style & WS_MINIMIZEBOX) && !modal) fl |= Qt::WindowMinimizeButtonHint;
    if (sizeable && (style & WS_MAXIMIZEBOX)) fl |= Qt::WindowMaximizeButtonHint;
    // A dialog border, a modal window or a window without a minimise box is a dialog to the
    // window manager, which then offers no minimise button either.
    if (f->GetBorderStyle() == bsDialog || modal || !(fl & Qt::WindowMinimizeButtonHint)) fl |= Qt::Dialog;
  }
  if (f->GetExWindowStyle() & WS_EX_TOPMOST) fl |= Qt::WindowStaysOnTopHint;
  Qt::WindowModality mod = modal ? Qt::ApplicationModal : Qt::NonModal;
  bool visible = isVisible();
  if (fl != windowFlags() || mod != windowModality()) {
    const bool stops = mod == Qt::NonModal && windowModality() != Qt::NonModal;
    if (visible) hide();
    setWindowFlags(fl);
    setWindowModality(mod);
    if (visible) show();
    // It holds the others no longer: its modal run ends.
    if (stops)
      if (View* v = View::Instance()) v->ModalStops(this);
  }
  if (!sizeable)
    setFixedSize(f->GetClientWidth(), f->GetClientHeight());
  else
    setMinimumSize(0, 0), setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  setWindowOpacity(f->GetAlphaBlend() ? std::clamp(f->GetAlphaBlendValue(), 0, 255) / 255.0 : 1.0);
}

void FormWindow::applyRegion() {
  TForm* f = form();
  if (!f) return;
  region_ = f->GetRegion() ? ToQRegion(f->RegionRects()) : QRegion();
  if (!OnScreen()) return;
  if (region_.isEmpty()) clearMask();
  else setMask(region_);
  if (!ShapesWindows()) {
    // A window region is a mask of the input alone there: the window is drawn transparent
    // outside it instead (paintEvent, and the background pictures clip to it).
    if (!region_.isEmpty()) setAttribute(Qt::WA_TranslucentBackground, true);
    setAutoFillBackground(!cutsOut());
    update();
  }
}

bool FormWindow::cutsOut() const { return !region_.isEmpty() && !ShapesWindows() && OnScreen(); }

void FormWindow::paintEvent(QPaintEvent* e) {
  if (!cutsOut()) return QWidget::paintEvent(e);
  QPainter p(this);
  p.setClipRegion(region_);
  p.fillRect(rect(), palette().color(QPalette::Window));
}

void FormWindow::applyGeometry() {
  TForm* f = form();
  if (!f) return;
  placing_ = true;
  int w = f->GetClientWidth(), h = f->GetClientHeight();
  if (!IsSizeableForm(f)) setFixedSize(w, h);
  else resize(w, h);
  const QPoint to(f->GetLeft(), f->GetTop());
  const QPoint logical = DesktopPlane::Current().FromDesktop(to);
  const bool moves = logical != pos() || !device_;
  move(logical);
  placing_ = false;
  ownPlace(logical, to);
  // Where Qt puts the window in device pixels (by the monitor Qt now has it on).
  if (moves && windowHandle()) {
    const qreal r = windowHandle()->devicePixelRatio();
    const QPoint origin = windowHandle()->screen() ? windowHandle()->screen()->geometry().topLeft() : QPoint();
    const QPoint qt = origin + QPoint(qRound((logical.x() - origin.x()) * r), qRound((logical.y() - origin.y()) * r));
    if (r != std::floor(r)) ownDevicePlace(qt, to, DesktopPlane::Current());
    if (device_) ask(qt);
    else device_ = qt;
  }
  // The window moved under a resting pointer (by the program, or the desktop's move taken by
  // the model): the pointer's control hears of it.
  const bool shown = isVisible();
  if (shown && appliedShown_ && to != applied_) pointerFollows();
  applied_ = to;
  appliedShown_ = shown;
  placeInDevicePixels(true);
}

void FormWindow::ownPlace(QPoint logical, QPoint model) {
  for (size_t i = ownPlaces_.size(); i-- > 0 && ownPlaces_[i].second == model;)
    if (ownPlaces_[i].first == logical) return;
  ownPlaces_.emplace_back(logical, model);
  constexpr size_t kKept = 256;
  if (ownPlaces_.size() > kKept) ownPlaces_.erase(ownPlaces_.begin(), ownPlaces_.end() - kKept);
}

void FormWindow::ownDevicePlace(QPoint device, QPoint model, const DesktopPlane& plane) {
  // Qt reports the place in the logical coordinates of the monitor it has the window on as
  // the answer comes: the one the window goes to, or one it leaves (a window that crosses
  // monitors may be reported by the monitor it left, at a logical place that lies on another).
  for (size_t i = 0; i < plane.Count(); ++i) {
    const QPoint o = plane.LogicalOrigin(i);
    const qreal r = plane.Ratio(i);
    ownPlace(o + QPoint(qRound((device.x() - o.x()) / r), qRound((device.y() - o.y()) / r)), model);
  }
}

void FormWindow::pointerFollows() {
  if (pointerQueued_ || !OnScreen()) return;
  pointerQueued_ = true;
  // After the handler that moved the window, as the platform's mouse move comes after the move.
  QTimer::singleShot(0, this, [this] { pointerFollowsNow(); });
}

void FormWindow::pointerFollowsNow() {
  if (!pointerQueued_) return;
  pointerQueued_ = false;
  if (form() && isVisible()) MouseInput::WindowMovedUnderPointer(this);
}

void FormWindow::syncSpecific(TViewChange what) {
  TForm* f = form();
  bool all = what == TViewChange::Other;
  if (all || what == TViewChange::Text) {
    // A window without a caption of its own is named by the application's title, never by
    // the program's file name.
    QString title = ToQString(f->GetText());
    if (title.isEmpty() && Application) title = ToQString(Application->GetTitle());
    setWindowTitle(title);
  }
  if (all || what == TViewChange::Color) {
    QPalette p = palette();
    QColor bg = ToQColor(f->GetColor());
    if (bg.isValid()) p.setColor(QPalette::Window, bg);
    setPalette(p);
    setAutoFillBackground(!cutsOut());
  }
  if (all || what == TViewChange::Region) applyRegion();
  if (what == TViewChange::Style) {
    if (!f->HoldsOthers() && windowModality() != Qt::NonModal && isVisible()) {
      // A shown window that stops holding the others is about to go (its closing work
      // enables them first): remapping it now as a plain window would only flash it.  The
      // flags follow once that work has run, where it still shows.
      QTimer::singleShot(0, this, [this] {
        if (TForm* f2 = form(); f2 && isVisible()) applyFlags(f2->HoldsOthers());
      });
    } else {
      applyFlags(f->HoldsOthers());
      // A shown window that begins to hold the others begins a modal run.
      if (isVisible() && windowModality() != Qt::NonModal)
        if (View* v = View::Instance()) v->ModalOpens(this);
    }
    if (isVisible()) {
      placing_ = true;
      switch (f->GetWindowState()) {
        case wsMinimized: if (!isMinimized()) showMinimized(); break;
        case wsMaximized: if (!isMaximized()) showMaximized(); break;
        default: if (isMinimized() || isMaximized()) showNormal(); break;
      }
      placing_ = false;
    }
  }
  if (all || what == TViewChange::Picture) {
    if (f->Icon && !f->Icon->GetEmpty()) {
      QIcon icon;
      for (const TPixelImage& img : f->Icon->Images()) {
        QPixmap pm = ToQPixmap(img);
        if (!pm.isNull()) icon.addPixmap(pm);
      }
      setWindowIcon(icon);
    }
  }
}

// The view places the form itself; visibility follows FormShown/FormHidden.
void FormWindow::sync(TViewChange what) {
  TForm* f = form();
  if (!f) return;
  SyncScope s(syncing_);
  bool all = what == TViewChange::Other;
  if (all || what == TViewChange::Bounds) applyGeometry();
  if (all || what == TViewChange::Enabled) setEnabled(f->GetEnabled());
  if (all || what == TViewChange::Font) {
    setFont(ToQFont(f->GetFont()));
    ApplyTextColor(this, f->GetFont()->GetColor());
  }
  syncSpecific(what);
}

void FormWindow::closeEvent(QCloseEvent* e) {
  // The title bar's close button is the model's decision.
  e->ignore();
  Guard([this] {
    TForm* f = form();
    if (!f) return;
    LogAt(3, "the desktop closes the window of %s%s\n", f->ClassName().c_str(),
          f->GetEnabled() ? "" : " (disabled: it takes no close)");
    VclInput::CloseButton(f);
  });
}

void FormWindow::moveEvent(QMoveEvent* e) {
  QWidget::moveEvent(e);
  if (!placing_) reportPlace();
}

void FormWindow::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // The window shows at the place last applied (the view applies the model's place before it
  // shows a window): the next change of it moves the window under the pointer, the first
  // step of a drag too.
  appliedShown_ = true;
}

void FormWindow::reportPlace() {
  TForm* f = form();
  if (!f || !isVisible()) return;
  // The window system's place of the window goes to the model, which alone tells a move by
  // the desktop (the window manager moved or placed the window, the user dragged its title
  // bar) from the answers to its own moves: the desktop's reaches the program as the
  // platform's move message, borderless windows too, so that the pointer's positions are
  // taken against where the window really is.
  // A place the view gave it (in device pixels, or late: a drag asks for many places before
  // the first is answered) is the model's place it was given for.
  // Another place is the desktop's, in the logical coordinates of the monitor Qt has the
  // window on (which need not hold that place while the window crosses monitors).
  const DesktopPlane plane = DesktopPlane::Current();
  const size_t by = plane.MonitorWithLogical(windowHandle() && windowHandle()->screen() ? windowHandle()->screen()->geometry()
                                                                                        : QRect());
  QPoint p = by < plane.Count() ? plane.ToDesktop(pos(), by) : plane.ToDesktop(pos());
  for (size_t i = ownPlaces_.size(); i-- > 0;)
    if (ownPlaces_[i].first == pos()) {
      p = ownPlaces_[i].second;
      // The window system has caught up with the last one: the earlier ones are over.
      if (p == ownPlaces_.back().second) {
        size_t last = ownPlaces_.size() - 1;
        while (last > 0 && ownPlaces_[last - 1].second == p) --last;
        ownPlaces_.erase(ownPlaces_.begin(), ownPlaces_.begin() + static_cast<std::ptrdiff_t>(last));
      }
      break;
    }
  const bool differs = p.x() != f->GetLeft() || p.y() != f->GetTop();
  DWORD again = 0;
  Guard([&] {
    if (TForm* f2 = form()) again = f2->WindowPlaced(p.x(), p.y());
  });
  if (again) {
    if (!reportAgain_) {
      reportAgain_ = new QTimer(this);
      reportAgain_->setSingleShot(true);
      QObject::connect(reportAgain_, &QTimer::timeout, this, [this] { reportPlace(); });
    }
    reportAgain_->start(static_cast<int>(std::min<DWORD>(again, 60000)) + 50);
  } else if (differs) {
    if (TForm* f2 = form(); f2 && f2->GetLeft() == p.x() && f2->GetTop() == p.y())
      LogAt(4, "window of %s moved by the desktop to %d, %d\n", f2->ClassName().c_str(), p.x(), p.y());
  }
}

void FormWindow::mousePressEvent(QMouseEvent* e) { MouseInput::Press(this, this, e); }
void FormWindow::mouseReleaseEvent(QMouseEvent* e) { MouseInput::Release(this, this, e); }
void FormWindow::mouseMoveEvent(QMouseEvent* e) { MouseInput::Move(this, this, e); }
void FormWindow::mouseDoubleClickEvent(QMouseEvent* e) { MouseInput::DoubleClick(this, this, e); }
void FormWindow::enterEvent(QEnterEvent*) { MouseInput::Enter(this); }
void FormWindow::leaveEvent(QEvent*) { MouseInput::Leave(this); }
void FormWindow::wheelEvent(QWheelEvent* e) {
  MouseInput::Wheel(this, this, e);
  e->accept();
}

void FormWindow::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  TForm* f = form();
  if (!f || e->type() != QEvent::WindowStateChange) return;
  if (placing_) return;
  // The desktop minimised or restored the window: the model hears it as the system menu's
  // command.
  bool minimized = isMinimized();
  if (minimized != (f->GetWindowState() == wsMinimized))
    Guard([&] {
      if (TForm* f2 = form()) f2->Perform(WM_SYSCOMMAND, minimized ? SC_MINIMIZE : SC_RESTORE, 0);
    });
}

void FormWindow::keyPressEvent(QKeyEvent* e) {
  if (MenuKey(this, this, e)) return;
  QString t = e->text();
  if (t.size() == 1 && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    char16_t ch = t[0].unicode();
    if (ch < 0x7F && (ch >= 0x20 || ch == 8 || ch == 13 || ch == 27)) {
      Guard([&] {
        if (TForm* f = form()) VclInput::KeyPress(f, static_cast<char>(ch));
      });
      return;
    }
  }
  QWidget::keyPressEvent(e);
}

}  // namespace voqt
