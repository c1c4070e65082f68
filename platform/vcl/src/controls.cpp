// Standard controls: labels, edits, buttons, check and radio buttons, group boxes, radio
// groups, panels, combo and list boxes, track and progress bars, images, image lists.
#include <algorithm>
#include <cctype>

#include "vcl_internal.h"

namespace {
// The view's own measurement is used when it gives one. The estimate below runs only when there is
// no view or the view declines.
void Estimate(const TFont* f, const String& text, int& w, int& h) {
  if (IVclView* v = VclView())
    if (v->MeasureText(f, text, w, h)) return;
  // The sign of the height is dropped, so -11 and 11 measure alike. A height of 0 counts as 11.
  int fh = std::abs(f->GetHeight());
  if (fh == 0) fh = 11;
  // Each character is at least 1 pixel wide even for tiny fonts. For example, fh 11 gives charW
  // 11*6/11 = 6.
  int charW = std::max(1, fh * 6 / 11);
  // Count characters, not bytes.
  int chars = 0;
  // Bytes of the form 10xxxxxx continue a UTF-8 character and are skipped. So "héllo" (6 bytes)
  // counts 5 characters, giving w 30 and h 13 at fh 11.
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++chars;
  w = chars * charW;
  h = fh + 2;
}
// The height of text wrapped within wrapWidth pixels.
int EstimateWrappedHeight(const TFont* f, const String& text, int wrapWidth) {
  int w, h;
  if (IVclView* v = VclView())
    if (v->MeasureWrappedText(f, text, wrapWidth, w, h)) return h;
  Estimate(f, text, w, h);
  // The fallback spreads the one-line width over ceil(w / wrapWidth) lines: w 250 at wrapWidth 100
  // gives 3 lines, so 3*h. The inner max guards a zero wrap width, and the outer max keeps at
  // least one line.
  return h * std::max(1, (w + wrapWidth - 1) / std::max(1, wrapWidth));
}
}  // namespace

// ---------------------------------------------------------------------------------------
// The controls that owe a size: one list, each control knowing its place in it.
struct TOwedSizes {
  // The list is allocated once and never destroyed, so it stays usable however late a control's
  // destructor runs.
  static std::vector<TControl*>& Controls() {
    static auto* v = new std::vector<TControl*>;
    return *v;
  }
  // owedIndex_ is the control's slot in Controls(), or -1 when it is not listed. Adding a control
  // already listed changes nothing, so each control appears at most once.
  static void Add(TControl* c) {
    if (c->owedIndex_ >= 0) return;
    c->owedIndex_ = (int)Controls().size();
    Controls().push_back(c);
  }
  // Removal swaps with the last entry: the last control moves into the freed slot and gets its new
  // owedIndex_, so every stored index matches its position in O(1). When c is itself last, it is
  // overwritten by itself and then popped.
  static void Remove(TControl* c) {
    if (c->owedIndex_ < 0) return;
    auto& v = Controls();
    const size_t i = (size_t)c->owedIndex_;
    v[i] = v.back();
    v[i]->owedIndex_ = (int)i;
    v.pop_back();
    c->owedIndex_ = -1;
  }
  // vcl_internal::SettleOwedSizes.  A form's fit settles its controls' sizes first: every
  // form owing one, then the controls still owing theirs.
  static void Settle(TForm* form) {
    // A null form settles everything: forms first, then every other owing control. Settling can
    // remove entries, and swap-removal reorders the list, so each pass runs over a copy taken
    // beforehand.
    if (!form) {
      std::vector<TForm*> forms;
      for (TControl* c : Controls())
        if (TForm* f = dynamic_cast<TForm*>(c)) forms.push_back(f);
      for (TForm* f : forms) f->SettleSize();
    }
    std::vector<TControl*> due;
    for (TControl* c : Controls())
      if (!dynamic_cast<TForm*>(c) && (!form || GetParentForm(c) == form)) due.push_back(c);
    for (TControl* c : due) c->SettleSize();
  }
};

// sizePending_ and membership in the owed list are set and cleared together by this pair.
void TControl::OweSize() {
  sizePending_ = true;
  TOwedSizes::Add(this);
}
void TControl::SizeNoLongerOwed() {
  sizePending_ = false;
  TOwedSizes::Remove(this);
}

void vcl_internal::SettleOwedSizes(TForm* form) { TOwedSizes::Settle(form); }

// These 65x13 defaults stand until the first auto-size measurement.
TLabel::TLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
  width_ = 65;
  height_ = 13;
  autoSize_ = true;
  SetParentColor(true);  // a label shows its parent's colour unless given one
}
// Unlisting on destruction keeps the owed list from holding a pointer to a destroyed label.
TLabel::~TLabel() { SizeNoLongerOwed(); }
// Setting the same text again does nothing, not even a view change.
void TLabel::SetText(const String& v) {
  if (v == text_) return;
  text_ = v;
  Changed(TViewChange::Text);
  if (autoSize_) AdjustSize();
}
// Without accelerators, or with no '&', the text is returned as it is. Otherwise a lone '&' is
// dropped and "&&" becomes one '&': "Save &As" shows "Save As", "A&&B" shows "A&B", and a trailing
// '&' is dropped.
String TLabel::DisplayText() const {
  if (!accel_ || text_.find('&') == String::npos) return text_;
  String r;
  r.reserve(text_.size());
  for (size_t i = 0; i < text_.size(); ++i) {
    if (text_[i] == '&') {
      if (i + 1 < text_.size() && text_[i + 1] == '&') {
        r += '&';
        ++i;
      }
      continue;
    }
    r += text_[i];
  }
  return r;
}
// Returns true only when nothing can observe the size before it is settled. That lets AdjustSize
// queue a measurement instead of taking it now.
bool TLabel::MayWait() const {
  // Measuring now would be seen: by OnResize, by an auto-sized parent that fits itself
  // around its controls, or by the view that shows the label.
  if (OnResize || ParentFitsControls()) return false;
  // A wrapped measurement may take the room right of the left edge: the edge must be known,
  // so every measurement owed before it keeps the left edge (is left-justified).
  if (wordWrap_)
    for (const SizeRequest& r : sizeRequests_)
      if (r.alignment != taLeftJustify) return false;
  IVclView* v = VclView();
  return !(v && v->Presents(const_cast<TLabel*>(this)));
}
// Either queues a SizeRequest snapshot of text, font and layout for MeasurePendingSize to replay,
// or settles what is owed and measures at once. Either way, measurements apply in the order they
// were asked for.
void TLabel::AdjustSize() {
  if (!autoSize_) return;
  if (MayWait()) {
    // A left-justified measurement without word wrap keeps the left edge and replaces the
    // size: the owed measurements before it that kept the left edge too (left-justified)
    // change nothing it depends on.
    const TFont* f = GetFont();
    // (Read before the list changes: reading the parent's width may settle sizes.)
    const int wrapRoom = wordWrap_ ? WrapRoom() : 0;
    if (alignment_ == taLeftJustify && !wordWrap_) {
      // The same measurement owed last already (a font change that changed nothing): that
      // one came after every other left-justified one, so the owed list stays as it is.
      if (!sizeRequests_.empty()) {
        const SizeRequest& r = sizeRequests_.back();
        if (r.step == SizeStep::Measure && r.alignment == taLeftJustify && !r.wordWrap && r.fontHeight == f->GetHeight() &&
            r.fontColor == f->GetColor() && r.fontStyle == f->GetStyle() && r.fontCharset == f->GetCharset() &&
            r.fontPitch == f->GetPitch() && r.fontName == f->GetNameRef() &&
            (!accel_ || text_.find('&') == String::npos ? r.text == text_ : r.text == DisplayText()))
          return;
      }
      // Not under a parent whose fit waits: each change of size would have made it fit.
      const bool parentFits = ParentFitsControls(true);
      // Counts the trailing run of left-justified Measure requests. [Width, Measure, Measure,
      // Measure] gives 3: two are cut, leaving [Width, Measure], and that remaining Measure is
      // overwritten below. A Width or Height step or a non-left request ends the run, so it is
      // never dropped. Under a fitting parent the count stays 0 and a new request is appended.
      size_t replaced = 0;
      while (!parentFits && replaced < sizeRequests_.size() &&
             sizeRequests_[sizeRequests_.size() - 1 - replaced].step == SizeStep::Measure &&
             sizeRequests_[sizeRequests_.size() - 1 - replaced].alignment == taLeftJustify)
        ++replaced;
      // The last of those it replaces takes the new measurement (its texts keep their room).
      if (replaced > 1) sizeRequests_.resize(sizeRequests_.size() - (replaced - 1));
      if (replaced == 0) sizeRequests_.emplace_back();
    } else {
      sizeRequests_.emplace_back();
    }
    SizeRequest& r = sizeRequests_.back();
    // Text and font are copied now, so later changes to the label's text or font leave this
    // request as it was.
    if (!accel_ || text_.find('&') == String::npos) r.text.assign(text_);
    else r.text = DisplayText();
    r.fontName.assign(f->GetNameRef());
    r.fontHeight = f->GetHeight();
    r.fontColor = f->GetColor();
    r.fontStyle = f->GetStyle();
    r.fontCharset = f->GetCharset();
    r.fontPitch = f->GetPitch();
    r.alignment = alignment_;
    r.wordWrap = wordWrap_;
    r.wrapRoom = wrapRoom;
    r.step = SizeStep::Measure;
    // size is read only by Width and Height steps.
    r.size = 0;
    // Both the label's size and its parent's fit are now owed; the bounds change only when the
    // list is replayed.
    OweSize();
    OweParentFit();
    return;
  }
  // Settling first replays any queued requests, so this measurement lands after them rather than
  // being overwritten by older ones.
  SettleSize();
  MeasureNow(GetFont(), DisplayText(), alignment_, wordWrap_, wordWrap_ ? WrapRoom() : 0, true);
}
// Gives the room from the label's left edge to the parent's client right edge, never negative.
// With no parent it is 0, which leaves a label without a width unwrapped in MeasureNow.
int TLabel::WrapRoom() const { return parent_ ? std::max(0, parent_->GetClientWidth() - left_) : 0; }
// events chooses between SetBounds, which goes through the usual bounds path, and StoreBounds,
// which replay uses.
void TLabel::MeasureNow(const TFont* font, const String& t, TAlignment alignment, bool wordWrap, int wrapRoom,
                        bool events) {
  // A wrapped label keeps its width and grows downwards.  One without a width of its own
  // (measured while it had no text) wraps within its parent, from its left edge to the
  // parent's right, as they were when the measurement was asked for.
  const int wrapWidth = width_ > 0 ? width_ : wrapRoom;
  // Wrapping needs a positive width; without one, the single-line path below is taken.
  if (wordWrap && wrapWidth > 0) {
    // Empty text is measured as one space so the height still fits a line.
    const int h = EstimateWrappedHeight(font, t.empty() ? String(" ") : t, wrapWidth);
    if (events) SetBounds(left_, top_, wrapWidth, h);
    else StoreBounds(left_, top_, wrapWidth, h, false);
    return;
  }
  int w, h;
  Estimate(font, t.empty() ? String(" ") : t, w, h);
  // Empty text gets zero width but one line's height.
  if (t.empty()) w = 0;
  int l = left_, bw = w, bh = h;
  // Right and centre alignment keep the old right edge or centre. With left 10, width 65 and new w
  // 30, the left becomes 45 right-justified, or 10 + 35/2 = 27 centred.
  if (alignment == taRightJustify) {
    l = left_ + width_ - w;
  } else if (alignment == taCenter) {
    l = left_ + (width_ - w) / 2;
  }
  if (events) SetBounds(l, top_, bw, bh);
  else StoreBounds(l, top_, bw, bh, false);
}
// Replays queued requests in order, each starting from the bounds the previous one left.
void TLabel::MeasurePendingSize() {
  if (!sizePending_) return;
  // The label is unlisted and its list swapped out before replay. Any request added during replay
  // goes to a fresh list and is owed again, not replayed twice.
  SizeNoLongerOwed();
  std::vector<SizeRequest> due;
  due.swap(sizeRequests_);
  for (const SizeRequest& r : due) {
    // Width and Height steps restore the stored size on that side, keeping the left and top edges
    // and the other side.
    if (r.step != SizeStep::Measure) {
      const bool w = r.step == SizeStep::Width;
      StoreBounds(left_, top_, w ? r.size : width_, w ? height_ : r.size, false);
      continue;
    }
    // A fresh TFont is rebuilt from the snapshot, so the measurement uses the font as it was when
    // asked for.
    TFont f;
    f.SetName(r.fontName);
    f.SetHeight(r.fontHeight);
    f.SetColor(r.fontColor);
    f.SetStyle(r.fontStyle);
    f.SetCharset(r.fontCharset);
    f.SetPitch(r.fontPitch);
    MeasureNow(&f, r.text, r.alignment, r.wordWrap, r.wrapRoom, false);
  }
}
// Returns false, changing nothing, when the move cannot be stored ahead of the owed sizes. A
// vertical move is taken whatever the alignments; a horizontal one only when every owed request is
// left-justified.
bool TLabel::MoveWithSizeOwed(bool horizontal, int v) {
  // Every owed measurement keeps the top; left-justified ones keep the left edge too.  The
  // size stays as it is, so OnResize would not fire.
  if (ParentFitsControls()) return false;
  if (horizontal)
    for (const SizeRequest& r : sizeRequests_)
      if (r.alignment != taLeftJustify) return false;
  StoreBounds(horizontal ? v : left_, horizontal ? top_ : v, width_, height_, true);
  return true;
}
// Queues the new width or height as a step after the owed measurements instead of applying it.
// Returns false, with nothing queued, when MayWait refuses.
bool TLabel::ResizeWithSizeOwed(bool horizontal, int v) {
  // The new width or height, set after the owed measurements, comes out the same when it
  // waits with them (they keep the top, and a width or height set keeps the left edge).
  if (!MayWait()) return false;
  SizeRequest r{};
  r.alignment = taLeftJustify;
  r.step = horizontal ? SizeStep::Width : SizeStep::Height;
  r.size = v;
  sizeRequests_.push_back(std::move(r));
  OweParentFit();
  return true;
}
void TLabel::DropPendingSize() {
  SizeNoLongerOwed();
  // Discards every queued request without applying it; swapping with an empty vector also frees
  // the list's storage.
  std::vector<SizeRequest>().swap(sizeRequests_);
}

// ---------------------------------------------------------------------------------------
TEdit::TEdit(TComponent* AOwner) : TWinControl(AOwner) {
  width_ = 121;
  height_ = 21;
  SetTabStop(true);
  SetColor(clWindow);
}
// Any case setting other than upper or lower leaves the text as given.
String TEdit::ApplyCase(const String& s) const {
  if (charCase_ == ecUpperCase) return UpperCase(s);
  if (charCase_ == ecLowerCase) return LowerCase(s);
  return s;
}
// Every text change, by code or by the user, marks modified_ and raises OnChange.
void TEdit::Change() {
  modified_ = true;
  if (OnChange) OnChange(this);
}
// Case is applied before comparing, so setting "abc" on an upper-case box holding "ABC" does
// nothing. The caret is kept within the new text and the selection is emptied.
void TEdit::SetText(const String& v) {
  String t = ApplyCase(v);
  if (t == text_) return;
  text_ = t;
  selStart_ = std::min<int>(selStart_, (int)text_.size());
  selLength_ = 0;
  if (handle_) VoWindow_SetCaption(handle_, text_.c_str());
  Changed(TViewChange::Text);
  Change();
  // modified_ is cleared after Change sets it, so only user edits leave the box modified, while
  // OnChange still fires.
  modified_ = false;
}
void TEdit::SetMaxLength(int v) {
  // A negative limit becomes 0, which means no limit.
  maxLength_ = v < 0 ? 0 : v;
  Changed(TViewChange::Style);
}
// Switching case rewrites the current text at once and raises OnChange if that changes it.
// Switching back to normal case restores nothing.
void TEdit::SetCharCase(TEditCharCase v) {
  charCase_ = v;
  String t = ApplyCase(text_);
  if (t != text_) {
    text_ = t;
    Changed(TViewChange::Text);
    Change();
  }
}
void TEdit::SetSelStart(int v) {
  // The start is clamped to the text and the selection emptied. SetSelLength clamps against the
  // start, so set the start first.
  selStart_ = std::clamp(v, 0, (int)text_.size());
  selLength_ = 0;
}
void TEdit::SetSelLength(int v) { selLength_ = std::clamp(v, 0, (int)text_.size() - selStart_); }
void TEdit::SelectAll() {
  selStart_ = 0;
  selLength_ = (int)text_.size();
}
namespace {
// A key typed into text t at the caret selStart with selLength characters selected (both kept
// within t): Backspace removes the selection or the whole UTF-8 character before the caret; a
// printable key puts ins in place of the selection unless the text would pass maxLength (0:
// no limit).  The selection is then empty.  False when the key types nothing.
bool TypeInto(String& t, int& selStart, int& selLength, char key, const String& ins, int maxLength) {
  // Clamping first makes out-of-range carets harmless: selStart 99 in a 3-byte text becomes 3.
  selStart = std::clamp(selStart, 0, (int)t.size());
  selLength = std::clamp(selLength, 0, (int)t.size() - selStart);
  // Key 8 is Backspace.
  if (key == 8) {
    if (selLength > 0) {
      t.erase((size_t)selStart, (size_t)selLength);
    } else if (selStart > 0) {
      // Back over one whole UTF-8 character.
      int p = selStart - 1;
      while (p > 0 && ((unsigned char)t[(size_t)p] & 0xC0) == 0x80) --p;
      // For example, "aé" is the bytes a, C3, A9. With selStart 3 the scan stops at p 1, so both
      // bytes of é go and selStart becomes 1.
      t.erase((size_t)p, (size_t)(selStart - p));
      selStart = p;
    } else {
      return false;
    }
  } else {
    // Other control characters type nothing.
    if ((unsigned char)key < 32) return false;
    // The limit counts bytes. A 5-byte text with 2 selected and 1 inserted gives 4, which is
    // refused only if above maxLength.
    if (maxLength > 0 && t.size() - (size_t)selLength + ins.size() > (size_t)maxLength) return false;
    t.replace((size_t)selStart, (size_t)selLength, ins);
    selStart += (int)ins.size();
  }
  selLength = 0;
  return true;
}

// A whole-text edit by the user (a paste, a drop, a deletion, text from an input method)
// that turns the text old into v: what the user put in is the part of v between the start
// and the end it shares with old (both ends on character boundaries).  A numbers-only box
// refuses the edit when that part holds anything but the digits 0-9, or when it does not fit
// whole within maxLength (0: no limit): a pasted "-50" or "abc500" never becomes 50 or 500,
// nor "1000" in a box of three becomes 100.  Any other box cuts the part to the room left,
// at a character boundary.  False when refused; else the text taken, with the caret after
// the part put in.
bool TakeWholeEdit(const String& old, const String& v, int maxLength, bool digitsOnly, String& out, int& caret) {
  // cont tests whether byte i of s continues a UTF-8 character; a position past the end counts as
  // not continuing.
  auto cont = [](const String& s, size_t i) { return i < s.size() && ((unsigned char)s[i] & 0xC0) == 0x80; };
  // p is the length of the shared start, backed off so it does not end inside a character in
  // either text.
  size_t p = 0;
  while (p < old.size() && p < v.size() && old[p] == v[p]) ++p;
  while (p > 0 && (cont(old, p) || cont(v, p))) --p;
  // s is the length of the shared end. It is bounded so it never overlaps the shared start in
  // either text, and it is also backed off to a character boundary.
  size_t s = 0;
  while (s < old.size() - p && s < v.size() - p && old[old.size() - 1 - s] == v[v.size() - 1 - s]) ++s;
  while (s > 0 && (cont(old, old.size() - s) || cont(v, v.size() - s))) --s;
  // Example: old "abcd" and v "abXYcd" give p 2, s 2 and put "XY". With maxLength 5, kept is 4 and
  // room 1, so the text becomes "abXcd" with the caret at 3. A numbers-only box refuses this edit
  // outright for its letters.
  String put = v.substr(p, v.size() - p - s);
  if (digitsOnly && std::any_of(put.begin(), put.end(), [](char c) { return c < '0' || c > '9'; })) return false;
  const size_t kept = p + s;
  if (maxLength > 0 && !put.empty() && kept + put.size() > (size_t)maxLength) {
    if (digitsOnly) return false;
    // When the kept text alone fills the limit, room is 0: nothing is put in and only the removed
    // part goes. Pure deletions skip this limit check entirely.
    size_t room = kept < (size_t)maxLength ? (size_t)maxLength - kept : 0;
    while (room > 0 && cont(put, room)) --room;
    put.resize(room);
  }
  out = old.substr(0, p) + put + old.substr(old.size() - s);
  caret = (int)(p + put.size());
  return true;
}

}  // namespace

// Read-only or disabled boxes type nothing. A numbers-only box also refuses any key but a digit or
// Backspace. The key is cased before it is inserted.
bool TEdit::TypeChar(char key) {
  if (readOnly_ || !enabled_) return false;
  if (key != 8 && numbersOnly_ && !(key >= '0' && key <= '9')) return false;
  String t = text_;
  if (!TypeInto(t, selStart_, selLength_, key, ApplyCase(String(1, key)), maxLength_)) return false;
  // An edit that leaves the text as it was raises no change and returns false.
  if (t == text_) return false;
  text_ = t;
  if (handle_) VoWindow_SetCaption(handle_, text_.c_str());
  Changed(TViewChange::Text);
  Change();
  return true;
}
// Takes a whole-text edit. The caret moves and true is returned even when the resulting text is
// unchanged.
bool TEdit::UserSetText(const String& v) {
  if (readOnly_ || !enabled_) return false;
  String t;
  int caret = 0;
  if (!TakeWholeEdit(text_, ApplyCase(v), maxLength_, numbersOnly_, t, caret)) return false;
  selStart_ = caret;
  selLength_ = 0;
  if (t == text_) return true;
  text_ = t;
  if (handle_) VoWindow_SetCaption(handle_, text_.c_str());
  Changed(TViewChange::Text);
  Change();
  return true;
}
// The base handler can turn the key into 0, in which case nothing is typed. The possibly changed
// key is returned.
char TEdit::KeyPress(char key) {
  key = TWinControl::KeyPress(key);
  if (key) TypeChar(key);
  return key;
}
void TEdit::DispatchBuiltIn(TMessage& m) {
  switch (m.Msg) {
    case WM_CHAR:
      KeyPress((char)m.WParam);
      return;
    // The limit goes through SetMaxLength, so a negative value means no limit.
    case EM_LIMITTEXT:
      SetMaxLength((int)m.WParam);
      return;
    case EM_SETREADONLY:
      SetReadOnly(m.WParam != 0);
      m.Result = 1;
      return;
    case WM_SETTEXT:
      // A null LParam sets empty text.
      SetText(m.LParam ? (const char*)m.LParam : "");
      m.Result = 1;
      return;
    default:
      TWinControl::DispatchBuiltIn(m);
  }
}

// ---------------------------------------------------------------------------------------
TButton::TButton(TComponent* AOwner) : TWinControl(AOwner) {
  width_ = 75;
  height_ = 25;
  SetTabStop(true);
}
void TButton::Click() {
  // The form's modal result is set from modalResult_ before the click handlers run.
  if (TForm* f = GetParentForm(this)) f->SetModalResult(modalResult_);
  TControl::Click();
}
void TButton::DispatchBuiltIn(TMessage& m) {
  if (m.Msg == BM_CLICK) {
    // A disabled button swallows BM_CLICK without clicking.
    if (enabled_) Click();
    return;
  }
  TWinControl::DispatchBuiltIn(m);
}

// ---------------------------------------------------------------------------------------
TCheckBox::TCheckBox(TComponent* AOwner) : TWinControl(AOwner) {
  width_ = 97;
  height_ = 17;
  SetTabStop(true);
}
// Click runs on every change of state, whether it comes from code, Toggle or a message.
void TCheckBox::SetState(TCheckBoxState v) {
  if (v == state_) return;
  state_ = v;
  Changed(TViewChange::Checked);
  Click();
}
void TCheckBox::Toggle() {
  // The cycle is unchecked, grayed (only when allowed), checked, then back to unchecked.
  switch (state_) {
    case cbUnchecked: SetState(allowGrayed_ ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
  }
}
void TCheckBox::DispatchBuiltIn(TMessage& m) {
  switch (m.Msg) {
    // The value is clamped into 0..2 before the cast, so out-of-range values become 0 or 2.
    case BM_SETCHECK: SetState((TCheckBoxState)std::clamp((int)m.WParam, 0, 2)); return;
    case BM_GETCHECK: m.Result = state_; return;
    // A disabled box ignores BM_CLICK.
    case BM_CLICK: if (enabled_) UserClick(); return;
    default: TWinControl::DispatchBuiltIn(m);
  }
}

TRadioButton::TRadioButton(TComponent* AOwner) : TWinControl(AOwner) {
  width_ = 113;
  height_ = 17;
}
// The tab stop follows the check, so only a checked button is a tab stop. Checking one unchecks
// every sibling radio button directly, without their Click. Only this button's Click runs, and
// only when it becomes checked.
void TRadioButton::SetChecked(bool v) {
  if (v == checked_) return;
  checked_ = v;
  SetTabStop(v);
  Changed(TViewChange::Checked);
  if (!v) return;
  if (parent_) {
    // The siblings are iterated from a copy of the child list.
    std::vector<TControl*> sibs = parent_->ChildControls();
    for (TControl* c : sibs)
      if (auto* r = dynamic_cast<TRadioButton*>(c); r && r != this && r->checked_) {
        r->checked_ = false;
        r->SetTabStop(false);
        r->Changed(TViewChange::Checked);
      }
  }
  Click();
}
void TRadioButton::DispatchBuiltIn(TMessage& m) {
  switch (m.Msg) {
    case BM_SETCHECK: SetChecked(m.WParam != 0); return;
    case BM_GETCHECK: m.Result = checked_ ? 1 : 0; return;
    case BM_CLICK: if (enabled_) UserClick(); return;
    default: TWinControl::DispatchBuiltIn(m);
  }
}

TGroupBox::TGroupBox(TComponent* AOwner) : TWinControl(AOwner) {
  width_ = 185;
  height_ = 105;
}

TRadioGroup::TRadioGroup(TComponent* AOwner) : TGroupBox(AOwner) {
  // The item list calls back into ItemsChanged on every change.
  items_ = new TControlItems([this](TStrings::Change, int) { ItemsChanged(); });
}
TRadioGroup::~TRadioGroup() { delete items_; }
TRadioButton* TRadioGroup::Buttons(int i) const {
  // Throws EListError outside 0..count-1.
  if (i < 0 || i >= (int)buttons_.size()) throw EListError("List index out of bounds (" + IntToStr(i) + ")");
  return buttons_[(size_t)i];
}
// Rebuilds the buttons to match the items. Extras are freed from the end, and missing ones are
// created with a click handler that reports back to ButtonClicked. updating_ keeps the SetChecked
// calls below from being taken as user clicks.
void TRadioGroup::ItemsChanged() {
  if (IsDestroying()) return;
  updating_ = true;
  int n = items_->GetCount();
  while ((int)buttons_.size() > n) {
    TRadioButton* b = buttons_.back();
    buttons_.pop_back();
    b->Free();
  }
  while ((int)buttons_.size() < n) {
    auto* b = new TRadioButton(this);
    b->OnClick = [this, b](TObject*) { ButtonClicked(b); };
    b->SetParent(this);
    buttons_.push_back(b);
  }
  // The layout fills columns top to bottom. With 5 items and 2 columns there are 3 rows; at
  // 185x105, colW is 84, rowH 28, buttons are 20 high, and item 4 sits at (92, 44).
  int cols = std::max(1, columns_);
  int rows = std::max(1, (n + cols - 1) / cols);
  int colW = std::max(1, (width_ - 16) / cols), rowH = std::max(1, (height_ - 20) / rows);
  for (int i = 0; i < n; ++i) {
    TRadioButton* b = buttons_[(size_t)i];
    b->SetText(items_->Get(i));
    b->SetBounds(8 + (i / rows) * colW, 16 + (i % rows) * rowH, colW, std::min(rowH, 20));
    b->SetChecked(i == itemIndex_);
  }
  // An index beyond the new count checks no button above and is then reset to -1.
  if (itemIndex_ >= n) itemIndex_ = -1;
  updating_ = false;
  Changed(TViewChange::Items);
}
void TRadioGroup::ButtonClicked(TRadioButton* b) {
  // Only clicks made outside updating_, from a button still in the list, move the index and raise
  // Click.
  if (updating_) return;
  auto it = std::find(buttons_.begin(), buttons_.end(), b);
  if (it == buttons_.end()) return;
  itemIndex_ = (int)(it - buttons_.begin());
  Changed(TViewChange::Selection);
  Click();
}
void TRadioGroup::SetItemIndex(int v) {
  // The value is clamped to -1..count-1, and an unchanged index does nothing. The old button is
  // unchecked under updating_, so that change is not reported as a click.
  if (v < -1) v = -1;
  if (v >= (int)buttons_.size()) v = (int)buttons_.size() - 1;
  if (v == itemIndex_) return;
  if (itemIndex_ >= 0) {
    updating_ = true;
    buttons_[(size_t)itemIndex_]->SetChecked(false);
    updating_ = false;
  }
  itemIndex_ = v;
  Changed(TViewChange::Selection);
  if (v >= 0) buttons_[(size_t)v]->SetChecked(true);  // ButtonClicked fires OnClick
}

TPanel::TPanel(TComponent* AOwner) : TCustomControl(AOwner) {
  width_ = 185;
  height_ = 41;
}

// ---------------------------------------------------------------------------------------
void TControlItems::Changed(Change kind, int index) {
  // Each change is forwarded to the owner's callback; with none set, changes go unreported.
  if (notify_) notify_(kind, index);
}
int TControlItems::Add(const String& s) { return AddObject(s, nullptr); }
int TControlItems::AddObject(const String& s, TObject* o) {
  // Unsorted adds go through TStrings. Sorted ones go after the last item that compares equal
  // ignoring case, so equal texts keep their order: adding "banana" to "apple", "Banana" lands at
  // 2.
  if (!Sorted) return TStrings::AddObject(s, o);
  auto it = std::upper_bound(items_.begin(), items_.end(), s,
                             [](const String& a, const Item& b) { return CompareText(a, b.s) < 0; });
  int i = (int)(it - items_.begin());
  items_.insert(it, {s, o});
  Changed(Change::Inserted, i);
  return i;
}
void TControlItems::SortNow() {
  std::stable_sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) { return CompareText(a.s, b.s) < 0; });
  Changed(Change::Reset, -1);
}

TComboBox::TComboBox(TComponent* AOwner) : TWinControl(AOwner) {
  width_ = 145;
  height_ = 21;
  SetTabStop(true);
  SetColor(clWindow);
  items_ = new TControlItems([this](TStrings::Change k, int i) { ItemsChanged(k, i); });
}
TComboBox::~TComboBox() { delete items_; }
// Keeps itemIndex_ on the same item as items are inserted or deleted before it.
void TComboBox::ItemsChanged(TStrings::Change kind, int index) {
  using C = TStrings::Change;
  switch (kind) {
    case C::Cleared:
      itemIndex_ = -1;
      text_.clear();
      break;
    case C::Deleted:
      if (index == itemIndex_) {
        itemIndex_ = -1;
        // Deleting the selected item clears the text only in drop-down list style; an editable box
        // keeps what it shows.
        if (style_ == csDropDownList) text_.clear();
      } else if (index < itemIndex_) {
        --itemIndex_;
      }
      break;
    case C::Inserted:
      if (itemIndex_ >= 0 && index <= itemIndex_) ++itemIndex_;
      break;
    case C::Reset:
      // Reset keeps the index while it is still in range, even though the item there may differ.
      if (itemIndex_ >= items_->GetCount()) itemIndex_ = -1;
      break;
    default:
      break;
  }
  Changed(TViewChange::Items);
}
void TComboBox::SetItemIndex(int v) {
  // Any out-of-range value means no selection and empty text.
  if (v < -1 || v >= items_->GetCount()) v = -1;
  itemIndex_ = v;
  text_ = v >= 0 ? items_->Get(v) : String();
  Changed(TViewChange::Selection);
}
String TComboBox::GetText() const {
  // A drop-down list reads its text from the selected item.
  if (style_ == csDropDownList) return itemIndex_ >= 0 ? items_->Get(itemIndex_) : String();
  return text_;
}
void TComboBox::SetText(const String& v) {
  // Finds the first item equal to v ignoring case. A drop-down list takes that item's own
  // spelling, or empty text if none matches; other styles keep v as given. With items "Red" and
  // SetText("red"), list style shows "Red" and other styles "red", both with index 0.
  int idx = -1;
  for (int i = 0; i < items_->GetCount(); ++i)
    if (SameText(items_->Get(i), v)) {
      idx = i;
      break;
    }
  if (style_ == csDropDownList) {
    itemIndex_ = idx;
    text_ = idx >= 0 ? items_->Get(idx) : String();
  } else {
    text_ = v;
    itemIndex_ = idx;
  }
  Changed(TViewChange::Text);
}
bool TComboBox::GetSorted() const { return items_->Sorted; }
// Turning sort on sorts at once and finds the selected text again through IndexOf. Turning it off
// keeps the current order.
void TComboBox::SetSorted(bool v) {
  if (v == items_->Sorted) return;
  items_->Sorted = v;
  if (v) {
    String sel = itemIndex_ >= 0 ? items_->Get(itemIndex_) : String();
    bool had = itemIndex_ >= 0;
    items_->SortNow();
    if (had) itemIndex_ = items_->IndexOf(sel);
  }
}
void TComboBox::SetDroppedDown(bool v) {
  // Only a real change fires OnDropDown or OnCloseUp.
  if (v == droppedDown_) return;
  droppedDown_ = v;
  if (v && OnDropDown) OnDropDown(this);
  if (!v && OnCloseUp) OnCloseUp(this);
  Changed(TViewChange::Style);
}
void TComboBox::Clear() {
  items_->Clear();
  itemIndex_ = -1;
  text_.clear();
  Changed(TViewChange::Items);
}
// When OnSelect is set, it is raised instead of OnChange.
void TComboBox::UserSelect(int i) {
  if (!enabled_ || i < 0 || i >= items_->GetCount()) return;
  itemIndex_ = i;
  text_ = items_->Get(i);
  Changed(TViewChange::Selection);
  Click();
  if (OnSelect) OnSelect(this);
  else if (OnChange) OnChange(this);
}
bool TComboBox::UserSetText(const String& v) {
  // A drop-down list cannot be typed into. Unlike SetText, the match afterwards is exact and
  // case-sensitive, and the last equal item wins.
  if (!enabled_ || style_ == csDropDownList) return false;
  String t;
  int caret = 0;
  TakeWholeEdit(text_, v, maxLength_, false, t, caret);
  selStart_ = caret;
  selLength_ = 0;
  if (t == text_) return true;
  text_ = t;
  itemIndex_ = -1;
  for (int i = 0; i < items_->GetCount(); ++i)
    if (items_->Get(i) == t) itemIndex_ = i;
  Changed(TViewChange::Text);
  if (OnChange) OnChange(this);
  return true;
}
void TComboBox::SetSelStart(int v) {
  selStart_ = std::clamp(v, 0, (int)text_.size());
  selLength_ = 0;
}
void TComboBox::SetSelLength(int v) { selLength_ = std::clamp(v, 0, (int)text_.size() - selStart_); }
bool TComboBox::TypeChar(char key) {
  if (!enabled_) return false;
  // In list style, a printable ASCII key selects the next item whose first character matches
  // ignoring case, starting after the current one and wrapping round. With items "Apple",
  // "Avocado", "Banana", index 0 and key 'a', item 1 is selected. Returns false when only the
  // current item matches or none does; with no items the loop never runs, so % n never meets 0.
  if (style_ != csDropDown && style_ != csSimple) {
    const unsigned char k = static_cast<unsigned char>(key);
    if (k <= ' ' || k >= 0x7F) return false;
    const int n = items_->GetCount();
    for (int step = 1; step <= n; ++step) {
      const int i = ((itemIndex_ < 0 ? -1 : itemIndex_) + step) % n;
      const String& item = items_->Get(i);
      if (item.empty() || std::tolower(static_cast<unsigned char>(item[0])) != std::tolower(k)) continue;
      if (i == itemIndex_) return false;
      UserSelect(i);
      return true;
    }
    return false;
  }
  // Editable styles type as an edit box does, but with no case change, and then re-derive
  // itemIndex_ from an exact match.
  String t = text_;
  if (!TypeInto(t, selStart_, selLength_, key, String(1, key), maxLength_)) return false;
  if (t == text_) return false;
  text_ = t;
  itemIndex_ = -1;
  for (int i = 0; i < items_->GetCount(); ++i)
    if (items_->Get(i) == t) itemIndex_ = i;
  Changed(TViewChange::Text);
  if (OnChange) OnChange(this);
  return true;
}
char TComboBox::KeyPress(char key) {
  key = TWinControl::KeyPress(key);
  if (key) TypeChar(key);
  return key;
}
void TComboBox::DispatchBuiltIn(TMessage& m) {
  switch (m.Msg) {
    case CB_SETDROPPEDWIDTH:
      // The width is stored as given; 0 or less makes CB_GETDROPPEDWIDTH report the control's
      // width.
      droppedWidth_ = (int)m.WParam;
      m.Result = (LRESULT)m.WParam;
      Changed(TViewChange::Style);
      return;
    case CB_GETDROPPEDWIDTH: m.Result = droppedWidth_ > 0 ? droppedWidth_ : width_; return;
    case CB_GETCOUNT: m.Result = items_->GetCount(); return;
    case CB_GETCURSEL: m.Result = itemIndex_; return;
    case CB_SETCURSEL:
      // The result is the index after SetItemIndex's range check, so -1 when out of range.
      SetItemIndex((int)(intptr_t)m.WParam);
      m.Result = itemIndex_;
      return;
    case CB_SHOWDROPDOWN: SetDroppedDown(m.WParam != 0); m.Result = 1; return;
    default: TWinControl::DispatchBuiltIn(m);
  }
}

TListBox::TListBox(TComponent* AOwner) : TWinControl(AOwner) {
  width_ = 121;
  height_ = 97;
  SetTabStop(true);
  SetColor(clWindow);
  items_ = new TControlItems([this](TStrings::Change k, int i) { ItemsChanged(k, i); });
}
TListBox::~TListBox() { delete items_; }
// selected_ holds one flag per item; whatever the change, it is resized to the item count at the
// end.
void TListBox::ItemsChanged(TStrings::Change kind, int index) {
  using C = TStrings::Change;
  int n = items_->GetCount();
  if (kind == C::Cleared || kind == C::Reset) {
    // Clear and Reset drop all selection.
    itemIndex_ = -1;
    selected_.assign((size_t)n, false);
  } else if (kind == C::Deleted) {
    if (index < (int)selected_.size()) selected_.erase(selected_.begin() + index);
    if (index == itemIndex_) itemIndex_ = -1;
    else if (index < itemIndex_) --itemIndex_;
  } else if (kind == C::Inserted || kind == C::Added) {
    // Both kinds add an unselected flag at the index, but only Inserted shifts itemIndex_.
    selected_.insert(selected_.begin() + std::min<size_t>((size_t)index, selected_.size()), false);
    if (kind == C::Inserted && itemIndex_ >= 0 && index <= itemIndex_) ++itemIndex_;
  }
  selected_.resize((size_t)n, false);
  Changed(TViewChange::Items);
}
void TListBox::SetItemIndex(int v) {
  // A single-select box clears the other flags; a multi-select box keeps them and adds this one.
  // -1 sets no flag.
  if (v < -1 || v >= items_->GetCount()) v = -1;
  itemIndex_ = v;
  if (!MultiSelect) std::fill(selected_.begin(), selected_.end(), false);
  if (v >= 0) selected_[(size_t)v] = true;
  Changed(TViewChange::Selection);
}
bool TListBox::GetSelected(int i) const {
  if (i < 0 || i >= (int)selected_.size()) throw EListError("List index out of bounds (" + IntToStr(i) + ")");
  return selected_[(size_t)i];
}
void TListBox::SetSelected(int i, bool v) {
  // Throws EListError out of range. Selecting in a single-select box goes through SetItemIndex,
  // and deselecting the current item there clears itemIndex_.
  if (i < 0 || i >= (int)selected_.size()) throw EListError("List index out of bounds (" + IntToStr(i) + ")");
  if (!MultiSelect && v) SetItemIndex(i);
  else {
    selected_[(size_t)i] = v;
    if (!v && i == itemIndex_ && !MultiSelect) itemIndex_ = -1;
    Changed(TViewChange::Selection);
  }
}
int TListBox::GetSelCount() const {
  // -1 signals a single-select box.
  if (!MultiSelect) return -1;
  return (int)std::count(selected_.begin(), selected_.end(), true);
}
bool TListBox::GetSorted() const { return items_->Sorted; }
void TListBox::SetSorted(bool v) {
  if (v == items_->Sorted) return;
  items_->Sorted = v;
  if (v) items_->SortNow();
}
void TListBox::Clear() { items_->Clear(); }
void TListBox::UserSelect(int i) {
  // -1 is allowed and clears the selection, unlike TComboBox::UserSelect.
  if (!enabled_ || i < -1 || i >= items_->GetCount()) return;
  SetItemIndex(i);
  Click();
}

// ---------------------------------------------------------------------------------------
TTrackBar::TTrackBar(TComponent* AOwner) : TWinControl(AOwner) {
  width_ = 150;
  height_ = 45;
  SetTabStop(true);
}
void TTrackBar::SetMin(int v) {
  // Raising min above max pulls max up to it, then the position is re-clamped; OnChange fires only
  // if that moves it. For example, range 0..10 at 8 followed by SetMax(5) gives position 5 and an
  // OnChange.
  min_ = v;
  if (max_ < min_) max_ = min_;
  Changed(TViewChange::Style);
  SetPosition(position_);
}
void TTrackBar::SetMax(int v) {
  max_ = v;
  if (min_ > max_) min_ = max_;
  Changed(TViewChange::Style);
  SetPosition(position_);
}
void TTrackBar::SetPosition(int v) {
  v = std::clamp(v, min_, max_);
  if (v == position_) return;
  position_ = v;
  Changed(TViewChange::Position);
  if (OnChange) OnChange(this);
}

TProgressBar::TProgressBar(TComponent* AOwner) : TWinControl(AOwner) {
  width_ = 150;
  height_ = 17;
}
void TProgressBar::SetPosition(int v) {
  // An inverted range pins the position to min_, and no event is raised.
  v = std::clamp(v, min_, std::max(min_, max_));
  if (v == position_) return;
  position_ = v;
  Changed(TViewChange::Position);
}

// ---------------------------------------------------------------------------------------
TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner) {
  width_ = 105;
  height_ = 105;
  // The picture reports its changes back to PictureChanged.
  picture_.OnChange = [this](TObject*) { PictureChanged(); };
}
// Clearing the callback keeps the picture from calling into an image being destroyed.
TImage::~TImage() { picture_.OnChange = nullptr; }
void TImage::PictureChanged() {
  if (IsDestroying()) return;
  if (autoSize_) AdjustSize();
  Changed(TViewChange::Picture);
}
void TImage::AdjustSize() {
  if (!autoSize_) return;
  int w = picture_.GetWidth(), h = picture_.GetHeight();
  // An empty picture leaves the size alone.
  if (w > 0 && h > 0) SetBounds(left_, top_, w, h);
}
TCanvas* TImage::GetCanvas() const {
  TPicture* picture = GetPicture();
  // With no graphic, the picture is given a bitmap of the control's current size, so there is a
  // bitmap canvas to return.
  if (!picture->GetGraphic()) {
    TBitmap b(width_, height_);
    picture->SetGraphic(&b);
  }
  return picture->GetBitmap()->Canvas;
}

// ---------------------------------------------------------------------------------------
TImageList::TImageList(TComponent* AOwner) : TComponent(AOwner) {}
void TImageList::Changed() {
  // changes_ counts every change.
  ++changes_;
  if (OnChange) OnChange(this);
}
void TImageList::SetWidth(int v) {
  if (v == width_) return;
  // The width is kept at least 1. Images sized for the old width are dropped, pending ones too.
  width_ = std::max(v, 1);
  images_.clear();
  later_.clear();
  Changed();
}
void TImageList::SetHeight(int v) {
  if (v == height_) return;
  height_ = std::max(v, 1);
  images_.clear();
  later_.clear();
  Changed();
}
namespace {
// Scales by nearest neighbour: each output pixel takes the source pixel at the proportional
// position, computed in 64 bits. Going from 32x32 to 16x16, x 5 reads source column 10. An empty
// source gives a zeroed image.
TPixelImage Scaled(const TPixelImage& src, int w, int h) {
  if (src.Width == w && src.Height == h) return src;
  TPixelImage out;
  out.Width = w;
  out.Height = h;
  out.Pixels.assign((size_t)w * h, 0);
  if (src.Empty()) return out;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      out.Pixels[(size_t)y * w + x] = src.Pixels[(size_t)((int64_t)y * src.Height / h) * src.Width + (size_t)((int64_t)x * src.Width / w)];
  return out;
}
// Copies a w by h window starting at column x0 and row 0; the source must have at least h rows and
// x0+w columns.
TPixelImage Crop(const TPixelImage& src, int x0, int w, int h) {
  TPixelImage out;
  out.Width = w;
  out.Height = h;
  out.Pixels.resize((size_t)w * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.Pixels[(size_t)y * w + x] = src.Pixels[(size_t)y * src.Width + x0 + x];
  return out;
}
// A strip as wide as several images gives several images, as the platform does.
bool IsStrip(int w, int h, int width, int height) { return h == height && w > width && w % width == 0; }
}  // namespace
// Returns the index of the first image added, or -1 for null or an empty render. images_ and
// later_ always stay the same length. An eagerly added image has a later_ entry with no source; a
// pending one keeps an empty images_ placeholder until TakeLater fills it.
int TImageList::AddGraphic(TGraphic* g) {
  if (!g) return -1;
  const int first = (int)images_.size();
  if (!g->Decoded() && !g->GetEmpty()) {
    // Decoded when first needed (the window that shows the list may never open).
    auto source = std::make_shared<TPicture>();
    source->SetGraphic(g);  // shares what is still to be decoded
    const int w = g->GetWidth(), h = g->GetHeight();
    // With 16x16 images, a 48x16 strip gives three images, while 40x16 is scaled as one.
    if (IsStrip(w, h, width_, height_)) {
      // All entries from one strip share a single TPicture, and each records its own left column.
      for (int x = 0; x < w; x += width_) later_.push_back({source, x});
    } else {
      later_.push_back({source, -1});
    }
    images_.resize(later_.size());
    Changed();
    return first;
  }
  TPixelImage img = g->Render();
  if (img.Empty()) return -1;
  if (IsStrip(img.Width, img.Height, width_, height_)) {
    for (int x = 0; x < img.Width; x += width_) images_.push_back(Crop(img, x, width_, height_));
  } else {
    images_.push_back(Scaled(img, width_, height_));
  }
  later_.resize(images_.size());
  Changed();
  return first;
}
// Runs on first access through Image. Left -1 means scale the whole picture; otherwise the render
// must be height_ tall and reach Left + width_.
void TImageList::TakeLater(size_t i) const {
  Later& l = later_[i];
  if (!l.Source) return;
  const TPixelImage img = l.Source->Render();
  const bool fits = l.Left < 0 ? !img.Empty() : img.Height == height_ && img.Width >= l.Left + width_;
  if (!fits) {
    // Not decodable after all: a blank image keeps the indices of the others.
    images_[i].Width = width_;
    images_[i].Height = height_;
    images_[i].Pixels.assign((size_t)width_ * height_, 0);
  } else {
    images_[i] = l.Left < 0 ? Scaled(img, width_, height_) : Crop(img, l.Left, width_, height_);
  }
  // Dropping the source marks the entry done, so later calls return at once.
  l.Source.reset();
}
// Wherever a mask pixel is white in its low 24 bits, the image pixel's top byte is cleared. Only
// the area both bitmaps share is masked, and the work is done on a copy.
int TImageList::Add(TBitmap* image, TBitmap* mask) {
  if (!image) return -1;
  if (mask && !mask->GetEmpty()) {
    TBitmap tmp;
    tmp.Assign(image);
    for (int y = 0; y < std::min(tmp.GetHeight(), mask->GetHeight()); ++y)
      for (int x = 0; x < std::min(tmp.GetWidth(), mask->GetWidth()); ++x)
        if ((static_cast<const TBitmap*>(mask)->ScanLine(y)[x] & 0xFFFFFF) == 0xFFFFFF) tmp.ScanLine(y)[x] &= 0x00FFFFFF;
    return AddGraphic(&tmp);
  }
  return AddGraphic(image);
}
int TImageList::AddMasked(TBitmap* image, TColor maskColor) {
  if (!image) return -1;
  TBitmap tmp;
  tmp.Assign(image);
  // clDefault uses the bitmap's transparent colour. Pixels matching the key in their low 24 bits
  // get their top byte cleared.
  uint32_t key = (uint32_t)ColorToRGB(maskColor == clDefault ? tmp.GetTransparentColor() : maskColor) & 0xFFFFFF;
  for (int y = 0; y < tmp.GetHeight(); ++y)
    for (int x = 0; x < tmp.GetWidth(); ++x)
      if ((tmp.ScanLine(y)[x] & 0xFFFFFF) == key) tmp.ScanLine(y)[x] &= 0x00FFFFFF;
  return AddGraphic(&tmp);
}
// The icon is sized to the list before rendering and always adds exactly one image; it is never
// split as a strip.
int TImageList::AddIcon(TIcon* icon) {
  if (!icon) return -1;
  TIcon copy;
  copy.Assign(icon);
  copy.SetSize(width_, height_);
  TPixelImage img = Scaled(copy.Render(), width_, height_);
  if (img.Empty()) return -1;
  images_.push_back(std::move(img));
  later_.resize(images_.size());
  Changed();
  return (int)images_.size() - 1;
}
void TImageList::Delete(int i) {
  // Throws EInvalidOperation out of range, and later images move down one index.
  if (i < 0 || i >= (int)images_.size()) throw EInvalidOperation("Invalid ImageList Index");
  images_.erase(images_.begin() + i);
  later_.erase(later_.begin() + i);
  Changed();
}
void TImageList::Clear() {
  images_.clear();
  later_.clear();
  Changed();
}
// Appends the new image or images, copies the first into slot i, then cuts the list back to its
// old length, so extra images from a strip are discarded. A pending entry is copied with its
// source and decoded at i later. A failed Add leaves slot i unchanged.
void TImageList::Replace(int i, TBitmap* image, TBitmap* mask) {
  if (i < 0 || i >= (int)images_.size()) throw EInvalidOperation("Invalid ImageList Index");
  int n = Add(image, mask);
  if (n < 0) return;
  images_[(size_t)i] = images_[(size_t)n];
  later_[(size_t)i] = later_[(size_t)n];
  images_.resize((size_t)n);
  later_.resize((size_t)n);
  Changed();
}
const TPixelImage* TImageList::Image(int i) const {
  // Returns nullptr out of range; pending images are decoded on first access.
  if (i < 0 || i >= (int)images_.size()) return nullptr;
  TakeLater((size_t)i);
  return &images_[(size_t)i];
}
// Draws a copy. When disabled, each pixel becomes a weighted grey of its three colour channels
// with the top byte kept, leaving the stored image untouched.
void TImageList::Draw(TCanvas* canvas, int x, int y, int index, bool enabled) {
  const TPixelImage* img = Image(index);
  if (!canvas || !img) return;
  TBitmap b;
  TPixelImage copy = *img;
  if (!enabled)
    for (auto& p : copy.Pixels) {
      uint32_t g = ((p & 255) * 30 + ((p >> 8) & 255) * 59 + ((p >> 16) & 255) * 11) / 100;
      p = (p & 0xFF000000u) | g | (g << 8) | (g << 16);
    }
  b.SetImage(std::move(copy));
  canvas->Draw(x, y, &b);
}
bool TImageList::GetBitmap(int index, TBitmap* out) {
  const TPixelImage* img = Image(index);
  // Returns false for a bad index or a null out.
  if (!img || !out) return false;
  out->SetImage(*img);
  return true;
}
bool TImageList::GetIcon(int index, TIcon* out) {
  const TPixelImage* img = Image(index);
  if (!img || !out) return false;
  out->SetImages({*img});
  return true;
}
