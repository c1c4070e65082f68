// Auto-sized labels measure their text when the size is first needed: what anyone reads, and
// what fires, is what measuring at every change gives.
#include <set>
#include <string>
#include <vector>

#include "fixture.h"

namespace {

// Measures with simple rules that every font property and every character changes, and
// counts the measurements.  It presents (shows at once) the controls it is told to.
class TCountingView : public IVclView {
 public:
  std::set<const TComponent*> presentedOwners;
  int measures = 0;
  bool Presents(TControl* c) override { return presentedOwners.count(c->GetOwner()) + presentedOwners.count(c) > 0; }
  bool MeasureText(const TFont* f, const String& text, int& w, int& h) override {
    ++measures;
    const int em = std::abs(f->GetHeight());
    const int charW = em / 2 + (f->GetStyle().Contains(fsBold) ? 1 : 0) + (f->GetName() == "Courier New" ? 2 : 0);
    w = static_cast<int>(text.size()) * charW;
    h = em + 3;
    return true;
  }
};

// A form with two panels (the second with a font of its own) and a label.
struct TSide {
  TForm* form;
  TPanel* panelA;
  TPanel* panelB;
  TLabel* label;
  std::vector<std::string> log;
  explicit TSide(bool formAutoSize) {
    form = new TForm(nullptr);
    panelA = new TPanel(form);
    panelA->Parent = form;
    panelA->SetBounds(0, 0, 200, 100);
    panelB = new TPanel(form);
    panelB->Parent = form;
    panelB->SetBounds(0, 100, 200, 100);
    panelB->Font->Height = -15;
    panelB->Font->Style = TFontStyles() << fsBold;
    form->AutoSize = formAutoSize;
    label = new TLabel(form);
  }
  ~TSide() { delete form; }
  void Step(char op) {
    TLabel* l = label;
    switch (op) {
      case 'p': l->Parent = panelA; break;
      case 'q': l->Parent = panelB; break;
      case 'f': l->Parent = form; break;
      case 't': l->Caption = "Signal &strength"; break;
      case 'u': l->Caption = "Wi-Fi"; break;
      case 'e': l->Caption = ""; break;
      case 'h': l->Font->Height = -14; break;
      case 'n': l->Font->Name = "Courier New"; break;
      case 'b': l->Font->Style = TFontStyles() << fsBold; break;
      case 'L': l->Alignment = taLeftJustify; break;
      case 'R': l->Alignment = taRightJustify; break;
      case 'C': l->Alignment = taCenter; break;
      case 'W': l->WordWrap = true; break;
      case 'w': l->WordWrap = false; break;
      case 'A': l->ShowAccelChar = false; break;
      case 'o': l->AutoSize = false; break;
      case 'O': l->AutoSize = true; break;
      case 'B': l->SetBounds(30, 20, 51, 15); break;
      case 's': l->Width = 40; break;
      case 'v': l->Height = 30; break;
      case 'F': form->ClientHeight = 90; break;
      case 'x': l->Left = 7; break;
      case 'y': l->Top = 9; break;
      case 'P': l->ParentFont = true; break;
      case 'E':
        l->OnResize = [this](TObject*) {
          log.push_back("resize " + std::to_string(label->Width) + "x" + std::to_string(label->Height));
        };
        break;
      default: FAIL() << "no step " << op;
    }
  }
  // Everything a reader sees.
  std::string Seen() const {
    TRect b = label->BoundsRect, c = label->ClientRect, fb = form->BoundsRect;
    TPoint s = label->ClientToScreen(TPoint(1, 1));
    auto r = [](const TRect& x) {
      return std::to_string(x.Left) + "," + std::to_string(x.Top) + "," + std::to_string(x.Right) + "," + std::to_string(x.Bottom);
    };
    return r(b) + " client " + r(c) + " screen " + std::to_string(s.X) + "," + std::to_string(s.Y) + " form " + r(fb);
  }
};

class LabelSizes : public VclFixture {};

TEST_F(LabelSizes, ReadersSeeWhatMeasuringAtEachChangeGives) {
  // Steps (see TSide::Step); 'r' compares what both labels show at that point.  The first
  // label is presented by the view and so measures at each change; the second waits.
  const struct { const char* steps; bool formAutoSize; } cases[] = {
      {"ptr", false},               // parented, then a caption
      {"pthbr", false},             // font changes after the caption
      {"thnp", false},              // set up before it has a parent
      {"pRtruhr", false},           // right-justified: keeps its right edge
      {"pCtrurhrbr", false},        // centred: each step rounds, so each counts
      {"pCtuhb", false},            // centred without reads between
      {"ptRuCeLhr", false},         // alignments between measurements
      {"ptCuRhLbn", false},         // alignments between measurements, no reads
      {"pWtrhuR", false},           // word wrap on the first width
      {"ptWuhwb", false},           // word wrap on the measured width, then off
      {"peWtuh", false},            // empty caption: no width, word wrap on zero width
      {"peWxtu", false},            // wrapped in the parent's room, then moved
      {"pexWtqu", false},           // moved first, wrapped, then onto another panel
      {"peRWtuh", false},           // right-justified empty caption, then wrapped
      {"ptAhAu", false},            // accelerator shown, then not
      {"ptoBuhOr", false},          // automatic size off and on
      {"pRtBuh", false},            // bounds set while measurements are owed
      {"pRtxuh", false},            // Left set while measurements are owed
      {"pxytWuxy", false},          // placed while owed, word wrap on the way
      {"pRtyuxCh", false},          // Top set while right-justified measurements are owed
      {"pCtyrx", false},            // centred, then moved
      {"ptqhPuq", false},           // another parent's font, own font, parent's font again
      {"pRtqu", false},             // right-justified, moved to another panel
      {"ptEhubRuW", false},         // OnResize assigned on the way: it fires alike
      {"Eptuh", false},             // OnResize from the start
      {"ftuhRb", true},             // on an auto-sized form: the form follows
      {"ptfuqh", true},             // onto the auto-sized form and off again
      {"pRsturvr", false},          // width and height set while measurements are owed
      {"pesRtCuhsr", false},        // a width set between alignments
      {"fsthr", true},              // a width set on the auto-sized form's label
      {"fRetsuvhr", true},          // right-justified, width and height set on the way
      {"ftFur", true},              // the form sized by hand between measurements
      {"ftFut", true},              // and changed back after it: each change fits the form
      {"ftuF", true},               // sized by hand last
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.steps);
    TCountingView view;
    VclSetView(&view);
    {
      TSide eager(c.formAutoSize), lazy(c.formAutoSize);
      view.presentedOwners.insert(eager.form);  // its controls, and its fit, at once
      for (const char* s = c.steps; *s; ++s) {
        if (*s == 'r') {
          EXPECT_EQ(lazy.Seen(), eager.Seen()) << "at step " << (s - c.steps);
          continue;
        }
        eager.Step(*s);
        lazy.Step(*s);
      }
      EXPECT_EQ(lazy.Seen(), eager.Seen());
      EXPECT_EQ(lazy.log, eager.log);
      EXPECT_EQ(lazy.label->AutoSize, eager.label->AutoSize);
    }
    VclSetView(nullptr);
  }
}

TEST_F(LabelSizes, ALabelOfAFormNotShownIsMeasuredWhenFirstNeeded) {
  TCountingView view;
  VclSetView(&view);
  auto make = [](TForm* form, const char* caption) {
    auto* panel = new TPanel(form);
    panel->Parent = form;
    auto* l = new TLabel(form);
    l->Parent = panel;  // the panel's font
    l->Caption = caption;
    l->Font->Height = -14;
    l->Font->Style = TFontStyles() << fsBold;
    return l;
  };
  auto* first = new TForm(nullptr);
  auto* second = new TForm(nullptr);
  TLabel* a = make(first, "Signal");
  a->Alignment = taRightJustify;
  a->Caption = "Noise";
  TLabel* b = make(second, "Channel");
  TLabel* c = make(second, "Rate");
  EXPECT_EQ(view.measures, 0);

  // Read: the left-justified steps come to one measurement (the last state), the
  // right-justified caption to one more.
  EXPECT_EQ(a->Width, 5 * 8);
  EXPECT_EQ(a->Left, 6 * 8 - 5 * 8);  // the right edge of the first measurement stays
  EXPECT_EQ(view.measures, 2);
  EXPECT_EQ(a->Height, 17);
  EXPECT_EQ(view.measures, 2);

  // Placed as the windows place their captions: measured once, when read.
  TLabel* placed = make(first, "");
  placed->Left = 24;
  placed->Top = 16;
  placed->Caption = "Profile name";
  EXPECT_EQ(view.measures, 2);
  EXPECT_EQ(placed->BoundsRect, TRect(24, 16, 24 + 12 * 8, 16 + 17));
  EXPECT_EQ(view.measures, 3);

  // Showing a form measures its labels and no other form's.
  second->Show();
  EXPECT_EQ(view.measures, 5);
  auto* third = new TForm(nullptr);
  TLabel* d = make(third, "Mode");
  delete third;  // goes unmeasured
  EXPECT_EQ(view.measures, 5);
  TLabel* e = make(first, "Band");
  VclSetView(nullptr);  // the view that was asked measures what is owed before it goes
  EXPECT_EQ(view.measures, 6);
  EXPECT_EQ(e->Width, 4 * 8);
  EXPECT_EQ(b->Width, 7 * 8);
  EXPECT_EQ(c->Width, 4 * 8);
  (void)d;
  delete first;
  delete second;
}

TEST_F(LabelSizes, AnAutoSizedFormNotShownFitsItsLabelsWhenShown) {
  TCountingView view;
  VclSetView(&view);
  auto* form = new TForm(nullptr);
  form->AutoSize = true;
  auto make = [&](int top, const char* text) {
    auto* l = new TLabel(form);
    l->Parent = form;
    l->Left = 10;
    l->Top = top;
    l->Caption = text;
    return l;
  };
  TLabel* caption = make(4, "Channel:");
  TLabel* value = make(30, "");
  value->Width = 200;  // as info labels are made: no text yet, a width of their own
  TLabel* gone = make(60, "Rate");
  gone->Visible = false;
  EXPECT_EQ(view.measures, 0);
  const int em = std::abs(form->Font->Height);
  form->Show();
  // Each step a label took on the form (its empty text, then its caption), as the form
  // would have fitted itself to each.
  EXPECT_EQ(view.measures, 5);
  EXPECT_EQ(caption->BoundsRect, TRect(10, 4, 10 + 8 * (em / 2), 4 + em + 3));
  EXPECT_EQ(value->BoundsRect, TRect(10, 30, 210, 30 + em + 3));
  EXPECT_EQ(form->ClientWidth, 210);
  EXPECT_EQ(form->ClientHeight, 30 + em + 3);
  // Shown, it fits at each change.
  value->Caption = "a much longer text than two hundred";
  EXPECT_EQ(form->ClientWidth, 10 + 35 * (em / 2));
  delete form;
  VclSetView(nullptr);
}

TEST_F(LabelSizes, AWrappedLabelWithoutAWidthWrapsWithinItsParent) {
  TCountingView view;
  VclSetView(&view);
  auto* form = new TForm(nullptr);
  auto* panel = new TPanel(form);
  panel->Parent = form;
  panel->SetBounds(0, 144, 400, 28);
  auto make = [&](const char* text) {
    auto* l = new TLabel(form);
    l->Parent = panel;
    l->Left = 24;
    l->Top = 2;
    l->Caption = text;
    return l;
  };
  const std::string text(90, 'x');
  const int em = std::abs(panel->Font->Height), charW = em / 2, line = em + 3;
  ASSERT_GT(90 * charW, 376);
  ASSERT_LT(90 * charW, 2 * 376);
  // Made with no text, so no width: the parent's width less its left edge, grown downwards.
  TLabel* warn = make("");
  EXPECT_EQ(warn->Width, 0);
  warn->WordWrap = true;
  EXPECT_EQ(warn->Width, 376);
  warn->Caption = text;
  EXPECT_EQ(warn->BoundsRect, TRect(24, 2, 400, 2 + 2 * line));
  warn->Caption = "";
  EXPECT_EQ(warn->BoundsRect, TRect(24, 2, 400, 2 + line)) << "the width stays its own";
  // A wrapped label with a width of its own keeps it; one that does not wrap grows sideways.
  TLabel* sized = make("Wi-Fi");
  sized->WordWrap = true;
  sized->Caption = text;
  EXPECT_EQ(sized->Width, 5 * charW);
  EXPECT_EQ(sized->Height, line * ((90 + 4) / 5));
  TLabel* plain = make("");
  plain->Caption = text;
  EXPECT_EQ(plain->BoundsRect, TRect(24, 2, 24 + 90 * charW, 2 + line));
  // Without a parent there is no room to take: it stays as it was.
  auto* loose = new TLabel(form);
  loose->Caption = "a";
  loose->Caption = "";
  loose->WordWrap = true;
  EXPECT_EQ(loose->Width, 0);
  delete form;
  VclSetView(nullptr);
}

}  // namespace
