// The event rules that the windows rely on without saying so.
#include <algorithm>
#include <string>
#include <vector>

#include "fixture.h"

namespace {

class TEventForm : public TForm {
 public:
  explicit TEventForm(TComponent* owner) : TForm(owner) {
    Check = new TCheckBox(this);
    Check->Parent = this;
    Radio1 = new TRadioButton(this);
    Radio1->Parent = this;
    Radio2 = new TRadioButton(this);
    Radio2->Parent = this;
    Group = new TGroupBox(this);
    Group->Parent = this;
    Radio3 = new TRadioButton(this);
    Radio3->Parent = Group;
    Combo = new TComboBox(this);
    Combo->Parent = this;
    Edit = new TEdit(this);
    Edit->Parent = this;
    List = new TListView(this);
    List->Parent = this;
    Timer = new TTimer(this);
    Timer->Enabled = false;
    auto rec = [this](const char* what) { return [this, what](TObject*) { Log.push_back(what); }; };
    Check->OnClick = rec("check");
    Radio1->OnClick = rec("radio1");
    Radio2->OnClick = rec("radio2");
    Radio3->OnClick = rec("radio3");
    Combo->OnChange = rec("combo-change");
    Combo->OnClick = rec("combo-click");
    Edit->OnChange = rec("edit-change");
    List->OnSelectItem = [this](TObject*, TListItem* item, bool selected) {
      Log.push_back("select " + std::to_string(item->Index) + (selected ? " on" : " off"));
    };
  }
  TCheckBox* Check;
  TRadioButton *Radio1, *Radio2, *Radio3;
  TGroupBox* Group;
  TComboBox* Combo;
  TEdit* Edit;
  TListView* List;
  TTimer* Timer;
  std::vector<std::string> Log;
};

class EventRules : public VclFixture {
 protected:
  void SetUp() override {
    VclFixture::SetUp();
    Application->CreateForm(F);
  }
  TEventForm* F = nullptr;
};

TEST_F(EventRules, CheckedFromCodeClicksOnlyOnChange) {
  F->Check->Checked = true;
  F->Check->Checked = true;
  F->Check->Checked = false;
  EXPECT_EQ(F->Log, (std::vector<std::string>{"check", "check"}));
  VclInput::Click(F->Check);
  EXPECT_TRUE(F->Check->Checked);
  EXPECT_EQ(F->Log.size(), 3u);
}

TEST_F(EventRules, RadioClicksWhenCheckedAndClearsSiblingsOfSameParentOnly) {
  F->Radio3->Checked = true;
  F->Radio1->Checked = true;
  EXPECT_FALSE(F->Radio2->Checked);
  F->Radio2->Checked = true;
  EXPECT_FALSE(F->Radio1->Checked);               // sibling cleared silently
  EXPECT_TRUE(F->Radio3->Checked);                // other parent untouched
  F->Radio2->Checked = false;                     // becoming unchecked fires nothing
  EXPECT_EQ(F->Log, (std::vector<std::string>{"radio3", "radio1", "radio2"}));
}

TEST_F(EventRules, ComboItemIndexFromCodeIsSilentUserChoiceIsNot) {
  F->Combo->Style = csDropDownList;
  F->Combo->Items->Add("a");
  F->Combo->Items->AddObject("b", (TObject*)7);
  F->Combo->ItemIndex = 1;
  EXPECT_EQ(F->Combo->Text, "b");
  EXPECT_EQ((intptr_t)F->Combo->Items->Objects[1], 7);
  EXPECT_TRUE(F->Log.empty());
  F->Combo->UserSelect(0);
  EXPECT_EQ(F->Log, (std::vector<std::string>{"combo-click", "combo-change"}));
  // With OnSelect assigned the user's choice goes there instead of OnChange.
  int selects = 0;
  F->Combo->OnSelect = [&](TObject*) { ++selects; };
  F->Combo->UserSelect(1);
  EXPECT_EQ(selects, 1);
  EXPECT_EQ(F->Log.size(), 3u);
  // Out-of-range index and clearing leave no selection.
  F->Combo->ItemIndex = 5;
  EXPECT_EQ(F->Combo->ItemIndex, -1);
  F->Combo->ItemIndex = 1;
  F->Combo->Items->Delete(0);
  EXPECT_EQ(F->Combo->ItemIndex, 0);
  F->Combo->Items->Clear();
  EXPECT_EQ(F->Combo->ItemIndex, -1);
}

TEST_F(EventRules, EditTextFromCodeFiresChangeAndIgnoresMaxLength) {
  F->Edit->MaxLength = 3;
  F->Edit->Text = "abcdef";
  EXPECT_EQ(F->Edit->Text, "abcdef");
  F->Edit->Text = "abcdef";
  EXPECT_EQ(F->Log, (std::vector<std::string>{"edit-change"}));
  F->Edit->Text = "";
  VclInput::Type(F->Edit, "12345");
  EXPECT_EQ(F->Edit->Text, "123");  // typing stops at MaxLength
  F->Edit->MaxLength = 4;           // changed at run time
  VclInput::Type(F->Edit, "9");
  EXPECT_EQ(F->Edit->Text, "1239");
}

TEST_F(EventRules, EditKeyPressCanChangeOrDropTheKey) {
  F->Edit->OnKeyPress = [](TObject*, char& key) {
    if (key == ']') key = 0;
    if (key == 'x') key = 'y';
  };
  VclInput::Type(F->Edit, "a]x");
  EXPECT_EQ(F->Edit->Text, "ay");
  F->Edit->NumbersOnly = true;
  F->Edit->Text = "";
  VclInput::Type(F->Edit, "1a2");
  EXPECT_EQ(F->Edit->Text, "12");
  VclInput::KeyPress(F->Edit, 8);
  EXPECT_EQ(F->Edit->Text, "1");
  F->Edit->CharCase = ecUpperCase;
  F->Edit->Text = "abc";
  EXPECT_EQ(F->Edit->Text, "ABC");
}

// A whole-text edit (a paste) is judged by the part it puts in: a numbers-only box refuses a
// part with anything but digits, or one that does not fit whole, and keeps its text (no
// OnChange); deleting is always taken; any other box cuts the part to the room left, at a
// character boundary.  The caret goes after the part.
TEST_F(EventRules, PastedTextIsTakenWholeOrRefusedInANumbersOnlyBox) {
  const struct {
    bool digits;
    int maxLength;
    const char *before, *after, *shown;
    int caret;
  } cases[] = {
      {true, 4, "100", "-50", "100", -1},      // the "-" refuses it: never 50
      {true, 4, "100", "abc500", "100", -1},   // never 500
      {true, 4, "100", "1 00", "100", -1},
      {true, 4, "100", "250", "250", 2},       // "25" put before the last "0"
      {true, 4, "100", "1500", "1500", 2},
      {true, 4, "100", "10025", "100", -1},    // does not fit whole: never 1002
      {true, 4, "12a", "12", "12", 2},         // a deletion is taken whatever the text
      {false, 5, "abc", "abcdefgh", "abcde", 5},
      {false, 4, "ab", "ab\xE2\x82\xACx", "ab", 2},  // no room for the whole euro sign
      {false, 0, "ab", "xaby", "xaby", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.before) + " -> " + c.after);
    F->Edit->NumbersOnly = c.digits;
    F->Edit->MaxLength = c.maxLength;
    F->Edit->Text = c.before;
    F->Log.clear();
    EXPECT_EQ(F->Edit->UserSetText(c.after), c.caret >= 0);
    EXPECT_EQ(F->Edit->Text, c.shown);
    EXPECT_EQ(F->Log.size(), std::string(c.before) == c.shown ? 0u : 1u);
    if (c.caret >= 0) {
      EXPECT_EQ(F->Edit->SelStart, c.caret);
    }
  }
}

// A drop-down combo takes typed characters as an edit does: at the caret, in place of the
// selection, within MaxLength, after OnKeyPress; a drop-down list takes none.
TEST_F(EventRules, ComboTakesTypedCharactersAtTheCaret) {
  F->Combo->Items->Add("Home");
  F->Combo->OnKeyPress = [](TObject*, char& key) {
    if (key == '!') key = 0;
  };
  for (char ch : std::string("MyN!et")) VclInput::KeyPress(F->Combo, ch);
  EXPECT_EQ(F->Combo->Text, "MyNet");
  EXPECT_EQ(std::count(F->Log.begin(), F->Log.end(), "combo-change"), 5);
  F->Combo->SelStart = 2;  // "My|Net", then "Net" selected
  F->Combo->SelLength = 3;
  VclInput::KeyPress(F->Combo, 8);
  EXPECT_EQ(F->Combo->Text, "My");
  F->Combo->Text = "";
  for (char ch : std::string("Home")) VclInput::KeyPress(F->Combo, ch);
  EXPECT_EQ(F->Combo->ItemIndex, 0) << "typing an item's text picks it";
  F->Combo->MaxLength = 5;
  for (char ch : std::string("Base")) VclInput::KeyPress(F->Combo, ch);
  EXPECT_EQ(F->Combo->Text, "HomeB");
  F->Combo->Style = csDropDownList;
  F->Combo->ItemIndex = 0;
  VclInput::KeyPress(F->Combo, 'x');
  EXPECT_EQ(F->Combo->Text, "Home");
}

// A letter typed into a closed drop-down list chooses the next item starting with it (either
// case), round to the start, as the user's choice; a letter no item starts with, or the one
// item with it already chosen, changes nothing.
TEST_F(EventRules, ALetterTypedIntoADropDownListChoosesTheItemStartingWithIt) {
  F->Combo->Style = csDropDownList;
  for (const char* item : {"Auto", "b only", "a/n mixed", "G only", "", "bg"}) F->Combo->Items->Add(item);
  F->Combo->ItemIndex = 3;
  F->Log.clear();
  const struct {
    char key;
    int chosen;
    bool change;
  } steps[] = {{'b', 5, true}, {'B', 1, true}, {'a', 2, true}, {'A', 0, true}, {'g', 3, true},
               {'G', 3, false}, {'z', 3, false}, {' ', 3, false}, {'1', 3, false}};
  for (const auto& s : steps) {
    SCOPED_TRACE(std::string("key ") + s.key);
    F->Log.clear();
    VclInput::KeyPress(F->Combo, s.key);
    EXPECT_EQ(F->Combo->ItemIndex, s.chosen);
    EXPECT_EQ(F->Combo->Text, F->Combo->Items->Strings[s.chosen]);
    const std::vector<std::string> fired = s.change ? std::vector<std::string>{"combo-click", "combo-change"}
                                                    : std::vector<std::string>{};
    EXPECT_EQ(F->Log, fired);
  }
  // From no choice the first item with the letter; a disabled list takes nothing.
  F->Combo->ItemIndex = -1;
  VclInput::KeyPress(F->Combo, 'b');
  EXPECT_EQ(F->Combo->ItemIndex, 1);
  F->Combo->Enabled = false;
  VclInput::KeyPress(F->Combo, 'a');
  EXPECT_EQ(F->Combo->ItemIndex, 1);
}

// The popup menu of a control, or without one of the nearest parent with one, opens on the
// right button's release and on the menu key; none opens with AutoPopup off.
TEST_F(EventRules, PopupMenuOpensForTheControlOrItsNearestParent) {
  auto* menu = new TPopupMenu(F);
  auto* groupMenu = new TPopupMenu(F);
  F->Group->SetBounds(10, 10, 100, 100);
  F->Radio3->SetBounds(5, 20, 50, 17);
  F->Group->PopupMenu = groupMenu;
  F->Combo->PopupMenu = menu;
  auto opened = [] { return VclTest::Popups().empty() ? nullptr : VclTest::Popups().back().Menu; };
  VclInput::MouseUp(F->Combo, mbRight, TShiftState(), 3, 4);
  EXPECT_EQ(opened(), menu);
  EXPECT_EQ(menu->PopupComponent, F->Combo);
  VclInput::MouseUp(F->Radio3, mbRight, TShiftState(), 1, 1);
  EXPECT_EQ(opened(), groupMenu);
  EXPECT_EQ(VclTest::Popups().back().X, 10 + 5 + 1);
  EXPECT_TRUE(VclInput::ContextMenu(F->Radio3, 40, 50));
  EXPECT_EQ(VclTest::Popups().back().X, 40);
  EXPECT_EQ(VclTest::Popups().size(), 3u);
  EXPECT_FALSE(VclInput::ContextMenu(F->Edit, 1, 1)) << "no menu on the way up";
  groupMenu->AutoPopup = false;
  EXPECT_FALSE(VclInput::ContextMenu(F->Radio3, 1, 1));
  VclInput::MouseUp(F->Radio3, mbRight, TShiftState(), 1, 1);
  EXPECT_EQ(VclTest::Popups().size(), 3u);

  // A handler of the request on the way up comes before the menus above it: one that takes it
  // opens its own (at the screen point); one that leaves it lets the menus open as before.
  groupMenu->AutoPopup = true;
  bool take = true;
  std::vector<TPoint> asked;
  F->OnContextPopup = [&](TObject*, TPoint at, bool& handled) {
    asked.push_back(at);
    handled = take;
  };
  EXPECT_TRUE(VclInput::ContextMenu(F->Edit, 7, 8)) << "the form's handler took the menu key";
  VclInput::MouseUp(F->Edit, mbRight, TShiftState(), 2, 3);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].X, 7);
  EXPECT_EQ(asked[1].X, F->Edit->ClientToScreen(TPoint(2, 3)).X);
  EXPECT_EQ(VclTest::Popups().size(), 3u) << "no menu of the model's opened";
  VclInput::MouseUp(F->Radio3, mbRight, TShiftState(), 1, 1);
  EXPECT_EQ(opened(), groupMenu) << "the group's menu is nearer than the form's handler";
  take = false;
  EXPECT_FALSE(VclInput::ContextMenu(F->Edit, 1, 1)) << "a handler that leaves the request opens nothing";
  EXPECT_EQ(asked.size(), 3u);
}

TEST_F(EventRules, ListViewSelectionFromCodeFiresClearingDoesNot) {
  for (int i = 0; i < 3; ++i) F->List->Items->Add()->Caption = "r" + std::to_string(i);
  F->List->Items->Item[1]->Selected = true;
  F->List->Selected = F->List->Items->Item[2];
  EXPECT_EQ(F->List->ItemIndex, 2);
  F->List->Items->Clear();
  EXPECT_EQ(F->Log, (std::vector<std::string>{"select 1 on", "select 1 off", "select 2 on"}));
  EXPECT_EQ(F->List->Selected, nullptr);
}

TEST_F(EventRules, MouseEventsComeInOrder) {
  std::vector<std::string> log;
  auto* img = new TImage(F);
  img->Parent = F;
  img->SetBounds(0, 0, 20, 20);
  img->OnMouseDown = [&](TObject*, TMouseButton, TShiftState s, int, int) {
    log.push_back(s.Contains(ssDouble) ? "down2" : "down");
  };
  img->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { log.push_back("up"); };
  img->OnClick = [&](TObject*) { log.push_back("click"); };
  img->OnDblClick = [&](TObject*) { log.push_back("dbl"); };
  VclInput::DblClick(img, 3, 4);
  EXPECT_EQ(log, (std::vector<std::string>{"down", "click", "up", "dbl", "down2", "up"}));
  // A release outside the control is no click; enter/leave come as control messages.
  log.clear();
  VclInput::MouseDown(img, mbLeft, TShiftState(), 3, 3);
  VclInput::MouseUp(img, mbLeft, TShiftState(), 30, 3);
  EXPECT_EQ(log, (std::vector<std::string>{"down", "up"}));
  std::vector<UINT> msgs;
  img->AddMessageHandler(CM_MOUSEENTER, [&](TMessage& m) { msgs.push_back(m.Msg); });
  img->AddMessageHandler(CM_MOUSELEAVE, [&](TMessage& m) { msgs.push_back(m.Msg); });
  VclInput::MouseMove(img, TShiftState(), 1, 1);
  VclInput::MouseMove(img, TShiftState(), 2, 1);
  VclInput::MouseMove(nullptr, TShiftState(), 0, 0);
  EXPECT_EQ(msgs, (std::vector<UINT>{0xB013, 0xB014}));
}

TEST_F(EventRules, WheelReachesTheControlThenItsParentsUntilHandled) {
  std::vector<std::string> log;
  auto* img = new TImage(F);
  img->Parent = F->Group;
  auto record = [&](const char* who, bool handle) {
    return [&log, who, handle](TObject*, TShiftState s, int delta, TPoint pos, bool& handled) {
      log.push_back(std::string(who) + " " + std::to_string(delta) + " " + std::to_string(pos.X) + "," +
                    std::to_string(pos.Y) + (s.Contains(ssCtrl) ? " ctrl" : ""));
      handled = handle;
    };
  };
  // The image has no handler, the group box lets it pass, the form takes it; negative
  // deltas and screen positions above the screen survive the message's packing.
  F->Group->OnMouseWheel = record("group", false);
  F->OnMouseWheel = record("form", true);
  VclInput::MouseWheel(img, TShiftState() << ssCtrl, -WHEEL_DELTA, 1500, -20);
  EXPECT_EQ(log, (std::vector<std::string>{"group -120 1500,-20 ctrl", "form -120 1500,-20 ctrl"}));
  // A handler that sets Handled keeps the parents from hearing it.
  log.clear();
  F->Group->OnMouseWheel = record("group", true);
  VclInput::MouseWheel(img, TShiftState(), 2 * WHEEL_DELTA, 5, 6);
  EXPECT_EQ(log, (std::vector<std::string>{"group 240 5,6"}));
  EXPECT_EQ(img->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(1, 1)), 1);
  // A disabled control hears nothing.
  log.clear();
  img->Enabled = false;
  VclInput::MouseWheel(img, TShiftState(), WHEEL_DELTA, 5, 6);
  EXPECT_TRUE(log.empty());
}

TEST_F(EventRules, TimerRules) {
  int fired = 0;
  F->Timer->OnTimer = [&](TObject*) {
    if (++fired == 3) F->Timer->Enabled = false;  // a handler may stop its own timer
  };
  F->Timer->Interval = 0;
  F->Timer->Enabled = true;
  VoClock_Advance(5000);
  EXPECT_EQ(fired, 0);  // interval 0 never fires
  F->Timer->Interval = 1000;
  VoClock_Advance(600);
  F->Timer->Interval = 1000;  // same value: no restart
  F->Timer->Enabled = true;
  VoClock_Advance(400);
  EXPECT_EQ(fired, 1);
  VoClock_Advance(10000);
  EXPECT_EQ(fired, 3);
  EXPECT_FALSE(F->Timer->Running());
}

}  // namespace

// An auto-sized label keeps the edge its alignment names when its width changes (text or
// font): right-justified keeps its right edge, centred its centre, left its left edge.  The
// width is the view's measurement when the view measures text.
namespace {
class TMeasuringView : public IVclView {
 public:
  bool MeasureText(const TFont*, const String& Text, int& Width, int& Height) override {
    Width = 7 * static_cast<int>(Text.size());
    Height = 13;
    return true;
  }
};
}  // namespace

TEST_F(EventRules, AutoSizedLabelKeepsItsAlignedEdge) {
  TMeasuringView view;
  VclSetView(&view);
  const struct { TAlignment align; int left, right; } cases[] = {
      // 100..160 at first; the texts below are 10, 4 and 20 characters (70, 28, 140 px).
      {taLeftJustify, 100, -1}, {taRightJustify, -1, 160}, {taCenter, -1, -1}};
  for (auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.align));
    auto* l = new TLabel(F);
    l->Parent = F;
    l->SetAutoSize(false);
    l->SetBounds(100, 10, 60, 13);
    l->SetAlignment(c.align);
    l->SetAutoSize(true);
    for (const char* text : {"0123456789", "abcd", "01234567890123456789"}) {
      l->SetText(text);
      EXPECT_EQ(l->GetWidth(), 7 * static_cast<int>(strlen(text)));
      if (c.left >= 0) { EXPECT_EQ(l->GetLeft(), c.left); }
      if (c.right >= 0) { EXPECT_EQ(l->GetLeft() + l->GetWidth(), c.right); }
      if (c.align == taCenter) { EXPECT_NEAR(l->GetLeft() * 2 + l->GetWidth(), 260, 1); }
    }
    l->GetFont()->SetHeight(-20);  // a font change sizes it again, by the same rule
    if (c.right >= 0) { EXPECT_EQ(l->GetLeft() + l->GetWidth(), c.right); }
  }
  VclSetView(nullptr);
}

// The view hears of a change only when a value changes: a timer that sets the same texts,
// hints and states every second repaints nothing.
TEST_F(EventRules, SettingTheSameValueTellsTheViewNothing) {
  struct Counting : IVclView {
    int changes = 0;
    void ControlChanged(TControl*, TViewChange) override { ++changes; }
  } view;
  VclSetView(&view);
  TControl* c = F->Check;
  c->SetHint("");  // no hint yet: the same
  EXPECT_EQ(view.changes, 0);
  auto tick = [c] {
    c->SetHint("50 %");
    c->SetShowHint(true);
    c->SetCursor(crHandPoint);
    c->SetText("Signal");
    c->SetEnabled(false);
    c->SetVisible(false);
  };
  tick();
  const int first = view.changes;
  EXPECT_GE(first, 6);
  for (int i = 0; i < 3; ++i) tick();
  EXPECT_EQ(view.changes, first);
  c->SetHint("51 %");
  EXPECT_EQ(view.changes, first + 1);
  c->SetHint("");
  EXPECT_EQ(view.changes, first + 2);
  EXPECT_EQ(c->Hint, "");
  VclSetView(nullptr);
}

// List items as well: an item set to what it holds tells the view nothing, and a refill
// between BeginUpdate and EndUpdate (cells, pictures and all) tells it once, at the end.
TEST_F(EventRules, ListItemsTellTheViewOfChangesOnlyAndOnceInAnUpdate) {
  struct Counting : IVclView {
    TControl* watched = nullptr;
    int changes = 0;
    void ControlChanged(TControl* c, TViewChange what) override { changes += c == watched && what == TViewChange::Items; }
  } view;
  view.watched = F->List;
  VclSetView(&view);
  TListItems* rows = F->List->GetItems();
  auto fill = [rows](const char* signal) {
    rows->BeginUpdate();
    rows->Clear();
    for (int i = 0; i < 3; ++i) {
      TListItem* row = rows->Add();
      row->SetCaption("");
      row->SetImageIndex(i);
      row->GetSubItems()->Add("net" + std::to_string(i));
      row->GetSubItems()->Add(signal);
      row->SetSubItemImage(1, 4);
    }
    rows->EndUpdate();
  };
  fill("50 %");
  EXPECT_EQ(view.changes, 1);
  TListItem* row = rows->GetItem(1);
  row->SetCaption("");
  row->SetImageIndex(1);
  row->SetSubItemImage(1, 4);
  row->GetSubItems()->Put(1, "50 %");
  row->SetChecked(false);
  EXPECT_EQ(view.changes, 1);
  row->GetSubItems()->Put(1, "51 %");
  row->SetImageIndex(0);
  row->SetSubItemImage(1, -1);
  EXPECT_EQ(view.changes, 4);
  EXPECT_EQ(row->GetSubItems()->Get(1), "51 %");
  EXPECT_EQ(row->GetSubItemImage(1), -1);
  fill("52 %");
  EXPECT_EQ(view.changes, 5);
  VclSetView(nullptr);
}

// A font reaches every control that follows its parent's font, through panels within
// panels; a control with a font of its own keeps it.  The view hears of each font that
// changed; a control given a font equal to its own (moved to a parent with the same font)
// is not announced again, yet an auto-sized label there is sized again as before.
TEST_F(EventRules, ParentFontReachesEveryFollowerAndOnlyChangesAreAnnounced) {
  struct Counting : TMeasuringView {
    std::vector<const TControl*> fonts;
    void ControlChanged(TControl* c, TViewChange what) override {
      if (what == TViewChange::Font) fonts.push_back(c);
    }
  } view;
  VclSetView(&view);
  auto* outer = new TPanel(F);
  outer->Parent = F;
  auto* inner = new TPanel(F);
  inner->Parent = outer;
  auto* deep = new TLabel(F);
  deep->Parent = inner;
  deep->Caption = "Signal";
  auto* own = new TLabel(F);
  own->Parent = inner;
  own->Font->Name = "Courier New";
  auto* other = new TPanel(F);
  other->Parent = F;
  view.fonts.clear();

  F->Font->Height = -15;
  for (TControl* c : std::vector<TControl*>{outer, inner, deep, other}) {
    EXPECT_EQ(c->Font->Height, -15);
    EXPECT_TRUE(c->GetParentFont());
    EXPECT_NE(std::count(view.fonts.begin(), view.fonts.end(), c), 0);
  }
  EXPECT_EQ(own->Font->Height, -11);
  EXPECT_EQ(std::count(view.fonts.begin(), view.fonts.end(), own), 0);

  // Moved between parents of the same font: nothing to announce; the label's size, set by
  // hand on the way, is measured again.
  deep->SetBounds(5, 6, 100, 40);
  view.fonts.clear();
  deep->Parent = other;
  deep->ParentFont = true;
  EXPECT_TRUE(view.fonts.empty());
  EXPECT_EQ(deep->BoundsRect, TRect(5, 6, 5 + 7 * 6, 6 + 13));

  // Into a parent of another font: taken and announced.
  other->Font->Style = TFontStyles() << fsBold;
  EXPECT_TRUE(deep->Font->GetStyle().Contains(fsBold));
  inner->Font->Style = TFontStyles() << fsItalic;
  view.fonts.clear();
  deep->Parent = inner;
  EXPECT_TRUE(deep->Font->GetStyle().Contains(fsItalic));
  EXPECT_FALSE(deep->Font->GetStyle().Contains(fsBold));
  EXPECT_EQ(std::count(view.fonts.begin(), view.fonts.end(), deep), 1);
  VclSetView(nullptr);
}

// An event slot behaves as the function object it was given: empty until assigned, copies
// independent of the original, and a handler that replaces or clears its own event while it
// runs keeps its captures until it returns (ASan would report the freed handler otherwise).
TEST(EventSlots, AssignCopyClearAndReplaceWhileRunning) {
  TButton button(nullptr);
  EXPECT_FALSE(button.OnClick);
  EXPECT_TRUE(button.OnClick == nullptr);
  EXPECT_THROW(button.OnClick(&button), std::bad_function_call);
  button.OnClick = std::function<void(TObject*)>();  // an empty function leaves it empty
  EXPECT_FALSE(button.OnClick);

  std::vector<std::string> log;
  button.OnClick = [&log](TObject*) { log.push_back("first"); };
  TNotifyEvent saved = button.OnClick;
  button.OnClick = [&log](TObject*) { log.push_back("second"); };
  saved(&button);
  button.Click();
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));

  const std::string tag(40, 't');  // a capture on the heap
  button.OnClick = [&log, &button, tag](TObject*) {
    button.OnClick = nullptr;
    log.push_back(tag);
  };
  button.Click();
  EXPECT_FALSE(button.OnClick);
  EXPECT_EQ(log.back(), tag);
  button.OnClick = saved;
  button.Click();
  EXPECT_EQ(log.back(), "first");
  saved = nullptr;
  EXPECT_TRUE(button.OnClick);

  // Each event keeps its own handler (the events of a component share no room of their own);
  // one event is copied from another, of this component or of another.
  TButton other(nullptr);
  other.OnDblClick = [&log](TObject*) { log.push_back("double"); };
  button.OnDblClick = other.OnDblClick;
  other.OnDblClick = nullptr;
  button.OnEnter = button.OnClick;
  button.OnClick = nullptr;
  button.OnDblClick(&button);
  button.OnEnter(&button);
  EXPECT_FALSE(other.OnDblClick);
  EXPECT_FALSE(button.OnClick);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second", tag, "first", "double", "first"}));

  // A handler may give its own component further events while it runs: it finishes, and
  // every event keeps the handler it was given.
  TButton grow(nullptr);
  std::string order;
  grow.OnClick = [&](TObject*) {
    grow.OnMouseEnter = [&](TObject*) { order += 'e'; };
    grow.OnMouseLeave = [&](TObject*) { order += 'l'; };
    grow.OnResize = [&](TObject*) { order += 'r'; };
    grow.OnEnter = [&](TObject*) { order += 'n'; };
    order += 'c';
  };
  grow.Click();
  grow.OnEnter(&grow);
  grow.OnResize(&grow);
  grow.OnMouseLeave(&grow);
  grow.OnMouseEnter(&grow);
  grow.Click();
  EXPECT_EQ(order, "cnrlec");
}
