// The display check beside a window snapshot: what a user would see wrong in a window, found
// with the view's own widgets and font metrics.  Every control whose own Visible is set is
// looked at, also on pages that are hidden now (each page is shown in some state).
//
// One line per finding:
//   <control> <class> <kind> <detail>
// kinds:
//   clipped    a caption, label, button, radio, check box, drop-down item or column header
//              runs past the room its control gives it (detail: the part, the text, the
//              text's size and the room)
//              or a picture that acts as a button is larger than its control
//   touches    a label's text runs into (or touches) another control beside it
//   same-when-disabled   a control that can be disabled draws the same pixels disabled and
//              enabled
//   ampersand  a caption shows "&&"
// No line: nothing found.
#include <QApplication>
#include <QImage>
#include <QWidget>

#include <fstream>
#include <sstream>

#include "QtViewInternal.h"
#include "VoQtView.h"
#include "vcl.h"

namespace voqt {
namespace {

std::string Size(const QRect& r) { return std::to_string(r.width()) + "x" + std::to_string(r.height()); }

std::string Name(const TControl* c) { return (c->GetName().empty() ? std::string("-") : c->GetName()) + " " + c->ClassName(); }

// Controls that a user can find disabled and must then see so: the ones that take input, the
// texts beside them, and pictures that act as buttons.
bool CanBeDisabled(TControl* c) {
  if (dynamic_cast<TButton*>(c) || dynamic_cast<TCheckBox*>(c) || dynamic_cast<TRadioButton*>(c) ||
      dynamic_cast<TEdit*>(c) || dynamic_cast<TComboBox*>(c) || dynamic_cast<TGroupBox*>(c))
    return true;
  if (auto* l = dynamic_cast<TLabel*>(c)) return !l->GetText().empty();
  if (dynamic_cast<TImage*>(c)) return static_cast<bool>(c->OnClick);
  return false;
}

QImage Pixels(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_ARGB32); }

// The pixels a control shows disabled and enabled, through the model (a skinned button picks
// its disabled picture there); its state is put back afterwards.  The events delivered while
// the view catches up can run the window's own code, which may set the control's state itself
// (a list refreshed by the library enables or disables its buttons): a pair of pictures counts
// only when each was taken in the state it was meant for, with the text it had when the
// control was chosen, and is taken again otherwise.
bool SameWhenDisabled(TControl* c, QWidget* w) {
  const bool was = c->GetEnabled();
  const String text = c->GetText();
  bool same = false;
  Guard([&] {
    for (int attempt = 0; attempt < 3; ++attempt) {
      c->SetEnabled(true);
      QCoreApplication::sendPostedEvents();
      if (!c->GetEnabled() || c->GetText() != text) continue;
      const QImage on = Pixels(w);
      c->SetEnabled(false);
      QCoreApplication::sendPostedEvents();
      if (c->GetEnabled() || c->GetText() != text) continue;
      const QImage off = Pixels(w);
      same = !on.isNull() && on == off;
      break;
    }
    c->SetEnabled(was);
  });
  return same;
}

struct Found {
  std::ostringstream out;
  void Add(const TControl* c, const char* kind, const std::string& detail) {
    out << Name(c) << " " << kind << " " << detail << "\n";
  }
};

void CheckControl(View* view, TControl* c, Found& found) {
  QWidget* w = view->WidgetOf(c);
  ControlWidget* cw = w ? AsControlWidget(w) : nullptr;
  if (!cw || !c->GetVisible()) return;
  for (const ControlWidget::Caption& cap : cw->shownCaptions()) {
    const std::string part = cap.part.isEmpty() ? std::string() : FromQString(cap.part) + " ";
    if (cap.text.contains(QStringLiteral("&&")))
      found.Add(c, "ampersand", part + "\"" + FromQString(cap.text) + "\"");
    if (!cap.room.contains(cap.extent))
      found.Add(c, "clipped",
                part + "\"" + FromQString(cap.text) + "\" needs " + Size(cap.extent) + " at " +
                    std::to_string(cap.extent.left()) + "," + std::to_string(cap.extent.top()) + ", has " +
                    Size(cap.room) + " at " + std::to_string(cap.room.left()) + "," + std::to_string(cap.room.top()));
  }
  // A picture that acts as a button shows all of its picture.
  if (auto* img = dynamic_cast<TImage*>(c); img && img->OnClick && !img->GetStretch() && !img->GetProportional()) {
    const int pw = img->GetPicture()->GetWidth(), ph = img->GetPicture()->GetHeight();
    if (pw > c->GetWidth() || ph > c->GetHeight())
      found.Add(c, "clipped", "picture " + std::to_string(pw) + "x" + std::to_string(ph) + " has " +
                                  std::to_string(c->GetWidth()) + "x" + std::to_string(c->GetHeight()));
  }
  if (CanBeDisabled(c) && SameWhenDisabled(c, w)) found.Add(c, "same-when-disabled", "");
}

// A label's text against the controls beside it: the text, one pixel wider on either side,
// must not meet another visible control's text (a label's) or body (any other), unless that
// control lies under the whole label (a picture or panel it is drawn on).
void CheckNeighbours(View* view, TWinControl* parent, Found& found) {
  struct Item {
    TControl* c;
    QRect bounds, content;
    bool label;
  };
  std::vector<Item> items;
  for (TControl* c : parent->ChildControls()) {
    if (!c->GetVisible()) continue;
    QWidget* w = view->WidgetOf(c);
    ControlWidget* cw = w ? AsControlWidget(w) : nullptr;
    if (!cw) continue;
    const QRect bounds(c->GetLeft(), c->GetTop(), c->GetWidth(), c->GetHeight());
    const bool label = dynamic_cast<TLabel*>(c) != nullptr;
    QRect content = bounds;
    if (label) {
      const ControlWidget::Caption cap = cw->shownCaption();
      if (cap.text.trimmed().isEmpty()) {
        // An empty label (a value filled in later): where its text will start.
        auto* l = static_cast<TLabel*>(c);
        const int x = l->GetAlignment() == taRightJustify ? bounds.right()
                      : l->GetAlignment() == taCenter     ? bounds.center().x()
                                                          : bounds.left();
        items.push_back({c, bounds, QRect(x, bounds.top(), 1, bounds.height()), false});
        continue;
      }
      content = cap.extent.translated(bounds.topLeft());
    }
    items.push_back({c, bounds, content, label});
  }
  for (const Item& a : items) {
    if (!a.label) continue;
    const QRect text = a.content.adjusted(-1, 0, 1, 0);
    for (const Item& b : items) {
      if (&a == &b || b.bounds.contains(a.bounds) || b.bounds.contains(a.content)) continue;
      if (b.label && a.bounds.contains(b.bounds) && !text.intersects(b.content)) continue;
      if (text.intersects(b.content))
        found.Add(a.c, "touches", Name(b.c) + " (text " + std::to_string(a.content.left()) + ".." +
                                       std::to_string(a.content.right()) + ", it " +
                                       std::to_string(b.content.left()) + ".." + std::to_string(b.content.right()) + ")");
    }
  }
}

void Walk(View* view, TWinControl* parent, Found& found) {
  CheckNeighbours(view, parent, found);
  for (TControl* c : parent->ChildControls()) {
    CheckControl(view, c, found);
    if (auto* wc = dynamic_cast<TWinControl*>(c)) Walk(view, wc, found);
  }
}

}  // namespace
}  // namespace voqt

std::string VoQtFormCheck(TForm* form) {
  voqt::View* view = voqt::View::Instance();
  if (!form || !view) return std::string();
  view->EnsureForm(form);
  voqt::Found found;
  voqt::Walk(view, form, found);
  return found.out.str();
}

bool VoQtSaveFormCheck(TForm* form, const std::string& path, std::string* error) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  f << VoQtFormCheck(form);
  f.close();
  if (!f) {
    if (error) *error = "writing " + path + " failed";
    return false;
  }
  return true;
}
