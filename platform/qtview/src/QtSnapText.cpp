// The text beside a window snapshot: every control of the form with what it shows, so that
// a reviewer or a test reads a window without looking at its pixels.
//
// One line per control, depth-first in the order of the children, indented by two blanks
// per level:
//   <name> <class> visible=<0|1> enabled=<0|1> bounds=<left>,<top>,<width>,<height> text="<text>"
// A list view adds its columns and rows, one line each, one level deeper:
//   column <index> width=<width> "<caption>"
//   row <index> selected=<0|1> "<caption>"#<image> "<cell>"#<image> ...
// Texts are quoted with \" \\ \t \n \r escaped; the text of a password edit is shown as
// '*' per byte.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "VoQtView.h"
#include "vcl.h"

namespace {

std::string Quote(const std::string& s) {
  std::string q = "\"";
  for (char c : s) {
    switch (c) {
      case '"': q += "\\\""; break;
      case '\\': q += "\\\\"; break;
      case '\t': q += "\\t"; break;
      case '\n': q += "\\n"; break;
      case '\r': q += "\\r"; break;
      default: q += c;
    }
  }
  return q + "\"";
}

void WriteListView(std::ostream& out, const TListView* lv, const std::string& indent) {
  TListColumns* cols = lv->GetColumns();
  for (int i = 0; i < cols->GetCount(); ++i)
    out << indent << "column " << i << " width=" << cols->GetItem(i)->GetWidth() << " "
        << Quote(cols->GetItem(i)->GetCaption()) << "\n";
  TListItems* rows = lv->GetItems();
  for (int i = 0; i < rows->GetCount(); ++i) {
    const TListItem* r = rows->GetItem(i);
    out << indent << "row " << i << " selected=" << (r->GetSelected() ? 1 : 0) << " " << Quote(r->GetCaption()) << "#"
        << r->GetImageIndex();
    TStrings* cells = r->GetSubItems();
    for (int c = 0; c < cells->GetCount(); ++c) out << " " << Quote(cells->Get(c)) << "#" << r->GetSubItemImage(c);
    out << "\n";
  }
}

void WriteControl(std::ostream& out, const TControl* c, int depth) {
  const std::string indent(static_cast<size_t>(depth) * 2, ' ');
  std::string text = c->GetText();
  if (auto* e = dynamic_cast<const TEdit*>(c); e && e->GetPasswordChar()) text.assign(text.size(), '*');
  out << indent << (c->GetName().empty() ? "-" : c->GetName()) << " " << c->ClassName()
      << " visible=" << (c->GetVisible() ? 1 : 0) << " enabled=" << (c->GetEnabled() ? 1 : 0) << " bounds="
      << c->GetLeft() << "," << c->GetTop() << "," << c->GetWidth() << "," << c->GetHeight() << " text=" << Quote(text)
      << "\n";
  if (auto* lv = dynamic_cast<const TListView*>(c)) WriteListView(out, lv, indent + "  ");
  if (auto* w = dynamic_cast<const TWinControl*>(c))
    for (const TControl* child : w->ChildControls()) WriteControl(out, child, depth + 1);
}

}  // namespace

std::string VoQtFormText(TForm* form) {
  std::ostringstream out;
  if (form) WriteControl(out, form, 0);
  return out.str();
}

bool VoQtSaveFormText(TForm* form, const std::string& path, std::string* error) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  f << VoQtFormText(form);
  f.close();
  if (!f) {
    if (error) *error = "writing " + path + " failed";
    return false;
  }
  return true;
}
