// The component model and the standard controls.
#pragma once

#include "vcl_graphics.h"

class TControl;
class TWinControl;
class TForm;
class TPopupMenu;
class TImageList;
class TListItem;
class TListColumn;

// ---------------------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------------------
struct TMessage {
  UINT Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  LRESULT Result = 0;
  WORD WParamLo() const { return LOWORD(WParam); }
  WORD WParamHi() const { return HIWORD(WParam); }
  WORD LParamLo() const { return LOWORD(LParam); }
  WORD LParamHi() const { return HIWORD(LParam); }
};
using TWMTimer = TMessage;

// Control messages of the class library.
#define CM_BASE 0xB000
#define CM_ENABLEDCHANGED (CM_BASE + 3)
#define CM_FONTCHANGED (CM_BASE + 17)
#define CM_TEXTCHANGED (CM_BASE + 18)
#define CM_MOUSEENTER (CM_BASE + 19)
#define CM_MOUSELEAVE (CM_BASE + 20)
#define CM_VISIBLECHANGED (CM_BASE + 22)
#define CM_RELEASE (CM_BASE + 33)
// Posted to the application's window: the loop runs a window's opening that waits
// (TApplication::OpenWhenLoopFree).
#define CM_OPENWHENFREE (CM_BASE + 80)
// Control messages of the platform that controls here answer.
#define CB_GETCOUNT 0x0146
#define CB_GETCURSEL 0x0147
#define CB_SETCURSEL 0x014E
#define CB_SHOWDROPDOWN 0x014F
#define CB_GETDROPPEDWIDTH 0x015F
#define CB_SETDROPPEDWIDTH 0x0160
#define EM_LIMITTEXT 0x00C5
#define EM_SETREADONLY 0x00CF
#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_CLICK 0x00F5
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

// ---------------------------------------------------------------------------------------
// Enumerations and events
// ---------------------------------------------------------------------------------------
enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TShiftStateEnum { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = Set<TShiftStateEnum>;
using TCursor = int;
constexpr TCursor crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4,
                  crHourGlass = -11, crNo = -18, crAppStart = -19, crHandPoint = -21, crSizeAll = -22;
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TTextLayout { tlTop, tlCenter, tlBottom };
enum TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using TFormBorderStyle = TBorderStyle;
enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum TEllipsisPosition { epNone, epPathEllipsis, epEndEllipsis, epWordEllipsis };
enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };
enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
enum TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };
enum TSortType { stNone, stData, stText, stBoth };
enum TTrackBarOrientation { trHorizontal, trVertical };
enum TTickStyle { tsNone, tsAuto, tsManual };
enum TTickMark { tmBottomRight, tmTopLeft, tmBoth };
enum TMenuAutoFlag { maAutomatic, maManual, maParent };
enum TPopupAlignment { paLeft, paRight, paCenter };
enum TOperation { opInsert, opRemove };
using TModalResult = int;
constexpr TModalResult mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
                       mrYes = 6, mrNo = 7, mrAll = 8, mrNoToAll = 9, mrYesToAll = 10, mrClose = 11;

using TNotifyEvent = TEvent<void(TObject* Sender)>;
using TMouseEvent = TEvent<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = TEvent<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
// The wheel turned: WheelDelta in steps of WHEEL_DELTA (positive away from the user), MousePos
// the pointer in screen coordinates; a handler sets Handled to keep the parents from hearing it.
using TMouseWheelEvent =
    TEvent<void(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled)>;
using TKeyPressEvent = TEvent<void(TObject* Sender, char& Key)>;
// A context menu asked for over a control (right-button release, the keyboard's menu key):
// ScreenPos is where a menu would open; a handler that sets Handled opens its own.
using TContextPopupEvent = TEvent<void(TObject* Sender, TPoint ScreenPos, bool& Handled)>;
using TKeyEvent = TEvent<void(TObject* Sender, WORD& Key, TShiftState Shift)>;
using TLVSelectItemEvent = TEvent<void(TObject* Sender, TListItem* Item, bool Selected)>;
using TLVColumnClickEvent = TEvent<void(TObject* Sender, TListColumn* Column)>;
using TLVCompareEvent = TEvent<void(TObject* Sender, TListItem* Item1, TListItem* Item2, int Data, int& Compare)>;
using TLVDeletedEvent = TEvent<void(TObject* Sender, TListItem* Item)>;
using TLVCompare = int (*)(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);

// What changed on a control, for the view.
enum class TViewChange {
  Bounds, Visible, Enabled, Text, Font, Color, Style, Items, Selection, Picture, Checked,
  Position, ZOrder, Region, Repaint, Parent, Other
};

// ---------------------------------------------------------------------------------------
// TComponent: ownership and names
// ---------------------------------------------------------------------------------------
class TComponent : public TPersistent {
 public:
  using ThisClass = TComponent;
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;

  String GetName() const { return name_; }
  void SetName(const String& v) { SetName(std::string_view(v)); }
  // (A null name fails as making a String of it does.)
  void SetName(const char* v) { v ? SetName(std::string_view(v)) : SetName(String(v)); }
  void SetName(std::string_view v);
  TComponent* GetOwner() const { return owner_; }
  int GetComponentCount() const { return owned_ ? (int)owned_->components.size() : 0; }
  TComponent* GetComponent(int Index) const;
  int GetComponentIndex() const;
  NativeInt GetTag() const { return tag_; }
  void SetTag(NativeInt v) { tag_ = v; }
  // A component owned by this one with that name (case ignored), or null.
  TComponent* FindComponent(const String& Name) const { return FindComponent(std::string_view(Name)); }
  TComponent* FindComponent(const char* Name) const {
    return Name ? FindComponent(std::string_view(Name)) : FindComponent(String(Name));
  }
  TComponent* FindComponent(std::string_view Name) const;
  void InsertComponent(TComponent* AComponent);
  void RemoveComponent(TComponent* AComponent);
  // Frees every owned component, last first.
  void DestroyComponents();
  // After the owner's constructor has built all components (form resource read).
  virtual void Loaded() {}
  // Another component that this one refers to is going away.
  virtual void Notification(TComponent* AComponent, TOperation Operation);
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);
  bool IsDestroying() const { return destroying_; }
  void BeforeDestruction() override;
  // The handlers of the component's events (TComponentEvent), by the event's kind: the
  // event's TEvent, or null when none was ever assigned (FindEvent); MakeEvent makes it.
  // They live as long as the component.
  // MakeEvent builds the event in room of kEventRoom bytes, aligned for a pointer.
  const void* FindEvent(const void* Kind) const;
  static constexpr size_t kEventRoom = 2 * sizeof(void*);
  void* MakeEvent(const void* Kind, void (*Construct)(void*), void (*Destroy)(void*) noexcept);

  VCL_PROPERTY(String, Name, GetName, SetName);
  VCL_PROPERTY_RO(TComponent*, Owner, GetOwner);
  VCL_PROPERTY_RO(int, ComponentCount, GetComponentCount);
  VCL_PROPERTY_RO(int, ComponentIndex, GetComponentIndex);
  VCL_INDEXED_RO(TComponent*, Components, GetComponent);
  VCL_PROPERTY(NativeInt, Tag, GetTag, SetTag);

 protected:
  bool destroying_ = false;

 private:
  // The owned components by name, kept once FindComponent is asked of many of them.
  struct TNameIndex;
  // What a component has only once it owns others or others ask to hear of its end (most
  // controls never do): made at the first need, freed with the component.  An event's
  // handler with its kind (TEventSlot) is one allocation, kept in the order made; an event
  // never moves while the component lives.
  struct TEventSlot {
    const void* kind;
    void (*destroy)(void*) noexcept;
    TEventSlot* next;
    alignas(void*) unsigned char event[kEventRoom];
  };
  struct TOwned {
    std::vector<TComponent*> components;
    std::vector<TComponent*> freeNotifies;
    TNameIndex* names = nullptr;
  };
  TOwned& Owned() {
    if (!owned_) owned_ = new TOwned;
    return *owned_;
  }
  void IndexName(TComponent* AComponent, bool Add);
  // FindComponent; *Key is the name's hash (vo::IHash), taken here when the search needs it
  // and *Hashed is still false.
  TComponent* FindComponent(std::string_view Name, uint64_t* Key, bool* Hashed) const;
  String name_;
  TComponent* owner_ = nullptr;
  TOwned* owned_ = nullptr;
  TEventSlot* events_ = nullptr;  // the events given a handler (many controls have one)
  NativeInt tag_ = 0;
};

// An event that is a member of a component and takes no room in it (most events of most
// controls never get a handler): a handler assigned lives with the component, found by the
// event's kind.  It reads as the TEvent it holds: tested with `if (OnClick)`, called as
// OnClick(this), copied out into a TEvent, assigned a handler, a TEvent or nullptr.  A is the
// event's accessor type (made by VCL_EVENT), whose component() finds the component from the
// event's address.
template <class E, class A>
class TComponentEvent {
 public:
  using vcl_event_member_tag = void;
  using event_type = E;
  TComponentEvent() = default;
  TComponentEvent(const TComponentEvent&) = delete;

  const E& get() const {
    const void* e = A::component(this)->FindEvent(Kind());
    return e ? *static_cast<const E*>(e) : Unassigned();
  }
  operator const E&() const { return get(); }
  explicit operator bool() const { return static_cast<bool>(get()); }
  friend bool operator==(const TComponentEvent& e, std::nullptr_t) { return !e; }
  // Calls the handler; std::bad_function_call when none is assigned.  A handler that
  // reassigns or clears its own event stays alive until it returns (see TEvent).
  template <class... Args>
  decltype(auto) operator()(Args&&... args) const {
    return get()(std::forward<Args>(args)...);
  }

  const TComponentEvent& operator=(std::nullptr_t) const {
    if (const void* e = A::component(this)->FindEvent(Kind())) *static_cast<E*>(const_cast<void*>(e)) = nullptr;
    return *this;
  }
  const TComponentEvent& operator=(const TComponentEvent& o) const { return Set(E(o.get())); }
  template <class A2>
  const TComponentEvent& operator=(const TComponentEvent<E, A2>& o) const { return Set(E(o.get())); }
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, std::nullptr_t> && !vcl_detail::is_event_member_v<F> &&
             std::is_constructible_v<E, F &&>)
  const TComponentEvent& operator=(F&& f) const {
    return Set(E(std::forward<F>(f)));
  }

 private:
  const TComponentEvent& Set(E e) const {
    TComponent* c = A::component(this);
    const void* slot = c->FindEvent(Kind());
    if (!slot) {
      if (!e) return *this;  // clearing an event that never had a handler keeps nothing
      slot = c->MakeEvent(Kind(), &Construct, &Destroy);
    }
    *static_cast<E*>(const_cast<void*>(slot)) = std::move(e);
    return *this;
  }
  static const void* Kind() { return &vcl_detail::KindOf<A>; }
  static_assert(sizeof(E) <= TComponent::kEventRoom && alignof(E) <= alignof(void*));
  static void Construct(void* e) { new (e) E; }
  static void Destroy(void* e) noexcept { static_cast<E*>(e)->~E(); }
  static const E& Unassigned() {
    static const E none;
    return none;
  }
};

// Declaring an event of a component class that has `using ThisClass = <the class>;`.
#define VCL_EVENT(E, Name)                                                                       \
  struct Name##_Event_ {                                                                         \
    static ::TComponent* component(const void* p_) {                                             \
      _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"")   \
      constexpr ::std::size_t at_ = offsetof(ThisClass, Name);                                   \
      _Pragma("GCC diagnostic pop")                                                              \
      return const_cast<ThisClass*>(reinterpret_cast<const ThisClass*>(static_cast<const char*>(p_) - at_)); \
    }                                                                                            \
  };                                                                                             \
  [[no_unique_address]] ::TComponentEvent<E, Name##_Event_> Name

// ---------------------------------------------------------------------------------------
// TControl
// ---------------------------------------------------------------------------------------
// Left, Top, Width and Height are kept within +-kMaxCoordinate (widths and heights within
// 0 .. kMaxCoordinate), as window coordinates are; a larger value is cut to it.
constexpr int kMaxCoordinate = 32767;

class TControl : public TComponent {
 public:
  using ThisClass = TControl;
  explicit TControl(TComponent* AOwner);
  ~TControl() override;

  // Geometry (relative to the parent; forms: screen coordinates).
  // An automatic size still to be measured (labels) is measured before any of these answers.
  int GetLeft() const { SettleSize(); return left_; }
  int GetTop() const { SettleSize(); return top_; }
  int GetWidth() const { SettleSize(); return width_; }
  int GetHeight() const { SettleSize(); return height_; }
  void SetLeft(int v) {
    if (!sizePending_ || !MoveWithSizeOwed(true, v)) SetBounds(v, GetTop(), GetWidth(), GetHeight());
  }
  void SetTop(int v) {
    if (!sizePending_ || !MoveWithSizeOwed(false, v)) SetBounds(GetLeft(), v, GetWidth(), GetHeight());
  }
  void SetWidth(int v) {
    if (!sizePending_ || !ResizeWithSizeOwed(true, v)) SetBounds(GetLeft(), GetTop(), v, GetHeight());
  }
  void SetHeight(int v) {
    if (!sizePending_ || !ResizeWithSizeOwed(false, v)) SetBounds(GetLeft(), GetTop(), GetWidth(), v);
  }
  virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  virtual int GetClientWidth() const { return GetWidth(); }
  virtual int GetClientHeight() const { return GetHeight(); }
  virtual void SetClientWidth(int v) { SetWidth(v); }
  virtual void SetClientHeight(int v) { SetHeight(v); }
  TRect GetBoundsRect() const { return Bounds(GetLeft(), GetTop(), GetWidth(), GetHeight()); }
  void SetBoundsRect(const TRect& r) { SetBounds(r.Left, r.Top, r.Width(), r.Height()); }
  TRect GetClientRect() const { return TRect(0, 0, GetClientWidth(), GetClientHeight()); }
  TPoint ClientToScreen(const TPoint& p) const;
  TPoint ScreenToClient(const TPoint& p) const;

  TWinControl* GetParent() const { return parent_; }
  virtual void SetParent(TWinControl* AParent);
  bool GetVisible() const { return visible_; }
  virtual void SetVisible(bool v);
  // Visible, and every parent visible (for a form: shown).
  bool Showing() const;
  bool GetEnabled() const { return enabled_; }
  virtual void SetEnabled(bool v);
  virtual String GetText() const { return text_; }
  virtual void SetText(const String& v);
  String GetHint() const { return hint_ ? *hint_ : String(); }
  void SetHint(const String& v) {
    if (hint_ ? v == *hint_ : v.empty()) return;  // a tick that sets the same hint repaints nothing
    if (hint_)
      *hint_ = v;
    else
      hint_ = std::make_unique<String>(v);
    Changed(TViewChange::Other);
  }
  bool GetShowHint() const { return showHint_; }
  void SetShowHint(bool v) {
    if (v == showHint_) return;
    showHint_ = v;
    Changed(TViewChange::Other);
  }
  TCursor GetCursor() const { return cursor_; }
  void SetCursor(TCursor v) {
    if (v == cursor_) return;
    cursor_ = v;
    Changed(TViewChange::Other);
  }
  TColor GetColor() const { return color_; }
  virtual void SetColor(TColor v);
  bool GetParentColor() const { return parentColor_; }
  void SetParentColor(bool v) { parentColor_ = v; Changed(TViewChange::Color); }
  bool GetParentFont() const { return parentFont_; }
  void SetParentFont(bool v);
  TFont* GetFont() const { return const_cast<TFont*>(&font_); }
  TAlign GetAlign() const { return align_; }
  void SetAlign(TAlign v) { align_ = v; Changed(TViewChange::Bounds); }
  bool GetAutoSize() const { return autoSize_; }
  virtual void SetAutoSize(bool v);
  TPopupMenu* GetPopupMenu() const { return popup_; }
  void SetPopupMenu(TPopupMenu* v);
  // A context menu asked for over this control, to open at screen X, Y: OnContextPopup of the
  // control, then its popup menu (when AutoPopup), and without either the same one level up,
  // as the platform passes the request on to the parent window.  Whether a menu was handled.
  bool ContextPopup(int ScreenX, int ScreenY);

  VCL_PROPERTY(int, Left, GetLeft, SetLeft);
  VCL_PROPERTY(int, Top, GetTop, SetTop);
  VCL_PROPERTY(int, Width, GetWidth, SetWidth);
  VCL_PROPERTY(int, Height, GetHeight, SetHeight);
  VCL_PROPERTY(int, ClientWidth, GetClientWidth, SetClientWidth);
  VCL_PROPERTY(int, ClientHeight, GetClientHeight, SetClientHeight);
  VCL_PROPERTY(TRect, BoundsRect, GetBoundsRect, SetBoundsRect);
  VCL_PROPERTY_RO(TRect, ClientRect, GetClientRect);
  VCL_PROPERTY(TWinControl*, Parent, GetParent, SetParent);
  VCL_PROPERTY(bool, Visible, GetVisible, SetVisible);
  VCL_PROPERTY(bool, Enabled, GetEnabled, SetEnabled);
  VCL_PROPERTY(String, Caption, GetText, SetText);
  VCL_PROPERTY(String, Text, GetText, SetText);
  VCL_PROPERTY(String, Hint, GetHint, SetHint);
  VCL_PROPERTY(bool, ShowHint, GetShowHint, SetShowHint);
  VCL_PROPERTY(TCursor, Cursor, GetCursor, SetCursor);
  VCL_PROPERTY(TColor, Color, GetColor, SetColor);
  VCL_PROPERTY(bool, ParentColor, GetParentColor, SetParentColor);
  VCL_PROPERTY(bool, ParentFont, GetParentFont, SetParentFont);
  VCL_OBJECT(TFont, Font, GetFont);
  VCL_PROPERTY(TAlign, Align, GetAlign, SetAlign);
  VCL_PROPERTY(bool, AutoSize, GetAutoSize, SetAutoSize);
  VCL_PROPERTY(TPopupMenu*, PopupMenu, GetPopupMenu, SetPopupMenu);

  VCL_EVENT(TNotifyEvent, OnClick);
  VCL_EVENT(TNotifyEvent, OnDblClick);
  VCL_EVENT(TMouseEvent, OnMouseDown);
  VCL_EVENT(TMouseEvent, OnMouseUp);
  VCL_EVENT(TMouseMoveEvent, OnMouseMove);
  VCL_EVENT(TNotifyEvent, OnMouseEnter);
  VCL_EVENT(TNotifyEvent, OnMouseLeave);
  VCL_EVENT(TMouseWheelEvent, OnMouseWheel);
  VCL_EVENT(TNotifyEvent, OnResize);
  VCL_EVENT(TContextPopupEvent, OnContextPopup);

  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Front (last painted) or back of the parent's controls.
  virtual void BringToFront();
  virtual void SendToBack();
  void Invalidate();
  void Repaint() { Invalidate(); }
  void Refresh() { Invalidate(); }
  void Update() {}

  // Messages: Perform sends a message to the control's window procedure.
  LRESULT Perform(UINT Msg, WPARAM WParam, LPARAM LParam);
  // The window procedure: Dispatch, which looks the message up in the message map and
  // then in the control's own handlers; what nobody handles goes to DefaultHandler.
  virtual void WndProc(TMessage& Message);
  virtual void Dispatch(TMessage& Message);
  virtual void DefaultHandler(TMessage& Message);
  // Message map by number: the handler replaces the built-in handling of that message
  // (call Inherited(Message) inside it to run the built-in handling too).
  void AddMessageHandler(UINT Msg, std::function<void(TMessage&)> Handler);
  void RemoveMessageHandler(UINT Msg);
  void Inherited(TMessage& Message) { DispatchBuiltIn(Message); }

  // Event steps, overridable as in the class library.
  virtual void Click();
  virtual void DblClick();
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseMove(TShiftState Shift, int X, int Y);
  virtual void MouseEnter();
  virtual void MouseLeave();
  // The wheel: OnMouseWheel; true when it handled the turn (the parent hears it otherwise).
  virtual bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos);
  // A completed user click (press and release over the control).  Plain controls call
  // Click; check boxes toggle, radio buttons check themselves.
  virtual void UserClick() { Click(); }
  // The mouse is over the control (between CM_MOUSEENTER and CM_MOUSELEAVE).
  bool MouseInControl() const { return mouseIn_; }

  // The view hears of a change.
  void Changed(TViewChange What);
  // This control as a form, or null (a dynamic_cast without the search).
  virtual TForm* AsForm() { return nullptr; }
  void Notification(TComponent* AComponent, TOperation Operation) override;

 protected:
  // Built-in message handling of this class (mouse messages, CM_MOUSEENTER/LEAVE).
  virtual void DispatchBuiltIn(TMessage& Message);
  // Automatic size (labels to their text, images to their picture).
  virtual void AdjustSize() {}
  // Whether AdjustSize reads the bounds of the control's children (a class that overrides
  // AdjustSize so says); ParentFitsControls: the parent is auto-sized by such an AdjustSize.
  virtual bool FitsControls() const { return false; }
  // Whether such a fit waits until the size is first read (a form not shown yet): its
  // children's measurements may wait with it.
  virtual bool FitWaits() const { return false; }
  // A child's size may change once its waiting measurements are made: a fit that waits is
  // owed then (see FitWaits).
  virtual void ChildSizeOwed() {}
  // A child's waiting measurements were made on their own (its size was read) and changed
  // its bounds: the fit owed now reads them.
  virtual void ChildSizeSettled() {}
  void OweParentFit();
  // The parent is auto-sized by such an AdjustSize, and fits at once (or, with Waiting, at
  // once or later).
  bool ParentFitsControls(bool Waiting = false) const;
  // A control whose automatic size waits to be measured (sizePending_) measures it now: the
  // result is what measuring at each change would have given.
  void SettleSize() const {
    if (sizePending_) const_cast<TControl*>(this)->SettleOwnSize();
  }
  void SettleOwnSize();
  virtual void MeasurePendingSize() {}
  // The waiting measurements are not needed (all four bounds are being set): forgets them.
  virtual void DropPendingSize() {}
  // Moves the control (Left when Horizontal, else Top) while its measurements wait, where
  // they come out the same after the move; false: they do not, measure first.
  virtual bool MoveWithSizeOwed(bool Horizontal, int Value) { return false; }
  // Sets the width (Horizontal) or the height while the measurements wait, to be applied after
  // them, as setting it would have been; false: measure first.
  virtual bool ResizeWithSizeOwed(bool Horizontal, int Value) { return false; }
  // Makes the waiting measurements; true when any of them changed the bounds (each would
  // have made an auto-sized parent fit itself).
  bool SettleSizeChanged() {
    if (!sizePending_) return false;
    const unsigned before = boundsChanges_;
    MeasurePendingSize();
    return boundsChanges_ != before;
  }
  // Stores clamped bounds and tells the view; with Events, OnResize fires on a new size and
  // an auto-sized parent adjusts.  Notify tells the view even when nothing changed.
  void StoreBounds(int ALeft, int ATop, int AWidth, int AHeight, bool Events, bool Notify = false);
  friend class TWinControl;
  friend class TForm;
  friend struct TOwedSizes;
  // The automatic size waits (sizePending_): the control is listed among those that owe one,
  // and settled with them (vcl_internal::SettleOwedSizes); SizeNoLongerOwed takes it off.
  void OweSize();
  void SizeNoLongerOwed();
  void FontChanged();
  // The control follows its parent's font: takes Font, as a change of its own font would,
  // except that a font it has already is not announced to the view again.
  void FollowFont(const TFont& Font);
  // What follows a font change besides telling the view: the automatic size, and the
  // controls that follow this one's font (windowed controls).
  void FontSettled();
  virtual void PassFontOn() {}
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  unsigned boundsChanges_ = 0;  // counts the changes of the four above (SettleSizeChanged)
  int owedIndex_ = -1;  // the control's place in the list of owed sizes (TOwedSizes), or -1
  bool visible_ = true;
  bool enabled_ = true;
  bool autoSize_ = false;
  bool sizePending_ = false;
  bool mouseIn_ = false;
  bool pressed_ = false;

 private:
  // (Members are in the order that leaves the fewest gaps between them.)
  bool showHint_ = false;
  bool parentColor_ = false;

 protected:
  String text_;
  TWinControl* parent_ = nullptr;

 private:
  // The hint, made when the control is first given one (most never are).
  std::unique_ptr<String> hint_;
  TCursor cursor_ = crDefault;
  TColor color_ = clBtnFace;
  TAlign align_ = alNone;
  bool parentFont_ = true;
  TFont font_;
  TPopupMenu* popup_ = nullptr;
  std::map<UINT, std::function<void(TMessage&)>>* handlers_ = nullptr;
};

// The form that holds a control (its parent chain's form), or null.
TForm* GetParentForm(TControl* Control);
// The windowed control behind a window handle of this process, or null.
TWinControl* FindControl(HWND Handle);

// ---------------------------------------------------------------------------------------
// TWinControl: controls with a window handle and children
// ---------------------------------------------------------------------------------------
class TWinControl : public TControl {
 public:
  using ThisClass = TWinControl;
  explicit TWinControl(TComponent* AOwner);
  ~TWinControl() override;

  // The window handle, created on first use (a child control needs a parent).
  HWND GetHandle();
  HWND GetHandleConst() const { return handle_; }
  bool HandleAllocated() const { return handle_ != nullptr; }
  void HandleNeeded() { GetHandle(); }
  virtual void DestroyHandle();
  int GetControlCount() const { return (int)controls_.size(); }
  TControl* GetControl(int Index) const;
  int GetTabOrder() const { return tabOrder_; }
  void SetTabOrder(int v) { tabOrder_ = v; }
  bool GetTabStop() const { return tabStop_; }
  void SetTabStop(bool v) { tabStop_ = v; }
  void SetFocus();
  bool Focused() const;
  bool CanFocus() const;
  bool ContainsControl(TControl* Control) const;
  TControl* FindChildControl(const String& Name) const;
  void BringToFront() override;
  void SendToBack() override;
  void SetText(const String& v) override;
  void SetVisible(bool v) override;
  void SetParent(TWinControl* AParent) override;
  void DefaultHandler(TMessage& Message) override;
  // Children in z-order (last on top).
  const std::vector<TControl*>& ChildControls() const { return controls_; }
  // Keyboard: a character typed into the control.  OnKeyPress may change or drop it (0).
  virtual char KeyPress(char Key);

  VCL_PROPERTY_RO_MUTABLE(HWND, Handle, GetHandle);
  VCL_PROPERTY_RO(int, ControlCount, GetControlCount);
  VCL_INDEXED_RO(TControl*, Controls, GetControl);
  VCL_PROPERTY(int, TabOrder, GetTabOrder, SetTabOrder);
  VCL_PROPERTY(bool, TabStop, GetTabStop, SetTabStop);
  // ParentBackground, DoubleBuffered: below, beside the other flags.

  VCL_EVENT(TNotifyEvent, OnEnter);
  VCL_EVENT(TNotifyEvent, OnExit);
  VCL_EVENT(TKeyPressEvent, OnKeyPress);
  VCL_EVENT(TKeyEvent, OnKeyDown);
  VCL_EVENT(TKeyEvent, OnKeyUp);

 protected:
  friend class TControl;
  virtual void CreateHandle();
  // Window class name of the handle (the C++ class name).
  virtual String WindowClassName() const { return ClassName(); }
  void InsertControl(TControl* c);
  void RemoveControl(TControl* c);
  void PassFontOn() override;
  static LRESULT WindowProcThunk(HWND, UINT, WPARAM, LPARAM);
  HWND handle_ = nullptr;
  std::vector<TControl*> controls_;

 private:
  int tabOrder_ = 0;
  bool tabStop_ = false;

 public:
  bool ParentBackground = true;
  bool DoubleBuffered = false;
};

class TGraphicControl : public TControl {
 public:
  explicit TGraphicControl(TComponent* AOwner) : TControl(AOwner) {}
};
class TCustomControl : public TWinControl {
 public:
  explicit TCustomControl(TComponent* AOwner) : TWinControl(AOwner) {}
};

// ---------------------------------------------------------------------------------------
// Labels, edits, buttons
// ---------------------------------------------------------------------------------------
class TLabel : public TGraphicControl {
 public:
  using ThisClass = TLabel;
  explicit TLabel(TComponent* AOwner);
  ~TLabel() override;
  TAlignment GetAlignment() const { return alignment_; }
  void SetAlignment(TAlignment v) { alignment_ = v; Changed(TViewChange::Style); }
  bool GetWordWrap() const { return wordWrap_; }
  void SetWordWrap(bool v) { wordWrap_ = v; AdjustSize(); Changed(TViewChange::Style); }
  bool GetTransparent() const { return transparent_; }
  void SetTransparent(bool v) { transparent_ = v; Changed(TViewChange::Style); }
  TTextLayout GetLayout() const { return layout_; }
  void SetLayout(TTextLayout v) { layout_ = v; Changed(TViewChange::Style); }
  TEllipsisPosition GetEllipsisPosition() const { return ellipsis_; }
  void SetEllipsisPosition(TEllipsisPosition v) { ellipsis_ = v; Changed(TViewChange::Style); }
  bool GetShowAccelChar() const { return accel_; }
  void SetShowAccelChar(bool v) { accel_ = v; Changed(TViewChange::Text); }
  void SetText(const String& v) override;
  // The text as shown: with ShowAccelChar, "&&" becomes "&" and a single "&" disappears.
  String DisplayText() const;

  VCL_PROPERTY(TAlignment, Alignment, GetAlignment, SetAlignment);
  VCL_PROPERTY(bool, WordWrap, GetWordWrap, SetWordWrap);
  VCL_PROPERTY(bool, Transparent, GetTransparent, SetTransparent);
  VCL_PROPERTY(TTextLayout, Layout, GetLayout, SetLayout);
  VCL_PROPERTY(TEllipsisPosition, EllipsisPosition, GetEllipsisPosition, SetEllipsisPosition);
  VCL_PROPERTY(bool, ShowAccelChar, GetShowAccelChar, SetShowAccelChar);
  TWinControl* FocusControl = nullptr;

 protected:
  // Measures the text, or, while nothing needs the size and measuring now would show nobody
  // anything (the view does not present the label, no OnResize, no auto-sized parent), keeps
  // what to measure for when the size is first read or the form is shown.
  void AdjustSize() override;
  void MeasurePendingSize() override;
  void DropPendingSize() override;
  bool MoveWithSizeOwed(bool Horizontal, int Value) override;
  bool ResizeWithSizeOwed(bool Horizontal, int Value) override;

 private:
  // One measurement owed: the state it was asked in; or (kind Width, Height) a new width or
  // height set after the measurements before it.
  enum class SizeStep : unsigned char { Measure, Width, Height };
  struct SizeRequest {
    String text;
    String fontName;
    int fontHeight;
    TColor fontColor;
    TFontStyles fontStyle;
    TFontCharset fontCharset;
    TFontPitch fontPitch;
    TAlignment alignment;
    bool wordWrap;
    int wrapRoom;  // see WrapRoom
    SizeStep step = SizeStep::Measure;
    int size = 0;  // the width or height set
  };
  // The width a wrapped label without a width of its own wraps within: from its left edge to
  // its parent's right (0: no parent).
  int WrapRoom() const;
  void MeasureNow(const TFont* Font, const String& Text, TAlignment Alignment, bool WordWrap, int WrapRoom,
                  bool Events);
  bool MayWait() const;
  std::vector<SizeRequest> sizeRequests_;
  TAlignment alignment_ = taLeftJustify;
  bool wordWrap_ = false;
  bool transparent_ = false;
  TTextLayout layout_ = tlTop;
  TEllipsisPosition ellipsis_ = epNone;
  bool accel_ = true;
};

class TEdit : public TWinControl {
 public:
  using ThisClass = TEdit;
  explicit TEdit(TComponent* AOwner);
  // Text set from code: CharCase applies, MaxLength does not; OnChange fires when the text
  // changes.
  void SetText(const String& v) override;
  int GetMaxLength() const { return maxLength_; }
  void SetMaxLength(int v);
  bool GetReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v) { readOnly_ = v; Changed(TViewChange::Style); }
  char GetPasswordChar() const { return passwordChar_; }
  void SetPasswordChar(char v) { passwordChar_ = v; Changed(TViewChange::Style); }
  bool GetNumbersOnly() const { return numbersOnly_; }
  void SetNumbersOnly(bool v) { numbersOnly_ = v; Changed(TViewChange::Style); }
  TEditCharCase GetCharCase() const { return charCase_; }
  void SetCharCase(TEditCharCase v);
  int GetSelStart() const { return selStart_; }
  void SetSelStart(int v);
  int GetSelLength() const { return selLength_; }
  void SetSelLength(int v);
  bool GetModified() const { return modified_; }
  void SetModified(bool v) { modified_ = v; }
  TBorderStyle GetBorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle v) { borderStyle_ = v; Changed(TViewChange::Style); }
  void Clear() { SetText(""); }
  void SelectAll();
  // A character typed by the user (after OnKeyPress): inserted at the caret when the
  // control is writable, numbers-only allows it, and MaxLength leaves room; backspace (8)
  // deletes.  Returns whether the text changed.
  bool TypeChar(char Key);
  // The whole text after an edit the user made in the view's own editor (a paste, a drop,
  // a deletion): what the edit put in is the part of v between the start and the end it
  // shares with the text before.  With NumbersOnly a part holding anything but the digits
  // 0-9, or one that does not fit whole within MaxLength, is refused (false; the text stays);
  // otherwise MaxLength cuts the part to the room left.  CharCase applies; the caret goes
  // after the part; OnChange fires when the text changes.
  bool UserSetText(const String& v);
  char KeyPress(char Key) override;

  VCL_PROPERTY(int, MaxLength, GetMaxLength, SetMaxLength);
  VCL_PROPERTY(bool, ReadOnly, GetReadOnly, SetReadOnly);
  VCL_PROPERTY(char, PasswordChar, GetPasswordChar, SetPasswordChar);
  VCL_PROPERTY(bool, NumbersOnly, GetNumbersOnly, SetNumbersOnly);
  VCL_PROPERTY(TEditCharCase, CharCase, GetCharCase, SetCharCase);
  VCL_PROPERTY(int, SelStart, GetSelStart, SetSelStart);
  VCL_PROPERTY(int, SelLength, GetSelLength, SetSelLength);
  VCL_PROPERTY(bool, Modified, GetModified, SetModified);
  VCL_PROPERTY(TBorderStyle, BorderStyle, GetBorderStyle, SetBorderStyle);
  // AutoSelect: below, beside the other flags.
  VCL_EVENT(TNotifyEvent, OnChange);

 protected:
  void DispatchBuiltIn(TMessage& Message) override;
  virtual void Change();

 private:
  String ApplyCase(const String& s) const;
  int maxLength_ = 0;
  bool readOnly_ = false;
  char passwordChar_ = 0;
  bool numbersOnly_ = false;
  TEditCharCase charCase_ = ecNormal;
  int selStart_ = 0;
  int selLength_ = 0;
  TBorderStyle borderStyle_ = bsSingle;
  bool modified_ = false;

 public:
  bool AutoSelect = true;
};

class TButton : public TWinControl {
 public:
  using ThisClass = TButton;
  explicit TButton(TComponent* AOwner);
  // Sets the parent form's ModalResult to this button's, then OnClick.
  void Click() override;
  TModalResult GetModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult v) { modalResult_ = v; }
  VCL_PROPERTY(TModalResult, ModalResult, GetModalResult, SetModalResult);
  bool Default = false;
  bool Cancel = false;

 protected:
  void DispatchBuiltIn(TMessage& Message) override;

 private:
  TModalResult modalResult_ = mrNone;
};

class TCheckBox : public TWinControl {
 public:
  using ThisClass = TCheckBox;
  explicit TCheckBox(TComponent* AOwner);
  bool GetChecked() const { return state_ == cbChecked; }
  // From code too: OnClick fires when the state changes.
  void SetChecked(bool v) { SetState(v ? cbChecked : cbUnchecked); }
  TCheckBoxState GetState() const { return state_; }
  void SetState(TCheckBoxState v);
  bool GetAllowGrayed() const { return allowGrayed_; }
  void SetAllowGrayed(bool v) { allowGrayed_ = v; }
  TAlignment GetAlignment() const { return alignment_; }
  void SetAlignment(TAlignment v) { alignment_ = v; Changed(TViewChange::Style); }
  void Toggle();
  void UserClick() override { Toggle(); }
  VCL_PROPERTY(bool, Checked, GetChecked, SetChecked);
  VCL_PROPERTY(TCheckBoxState, State, GetState, SetState);
  VCL_PROPERTY(bool, AllowGrayed, GetAllowGrayed, SetAllowGrayed);
  VCL_PROPERTY(TAlignment, Alignment, GetAlignment, SetAlignment);

 protected:
  void DispatchBuiltIn(TMessage& Message) override;

 private:
  TCheckBoxState state_ = cbUnchecked;
  bool allowGrayed_ = false;
  TAlignment alignment_ = taRightJustify;
};

class TRadioButton : public TWinControl {
 public:
  using ThisClass = TRadioButton;
  explicit TRadioButton(TComponent* AOwner);
  bool GetChecked() const { return checked_; }
  // Becoming checked unchecks the other radio buttons of the same parent (silently) and
  // fires OnClick; becoming unchecked fires nothing.
  void SetChecked(bool v);
  void UserClick() override { SetChecked(true); }
  TAlignment GetAlignment() const { return alignment_; }
  void SetAlignment(TAlignment v) { alignment_ = v; Changed(TViewChange::Style); }
  VCL_PROPERTY(bool, Checked, GetChecked, SetChecked);
  VCL_PROPERTY(TAlignment, Alignment, GetAlignment, SetAlignment);

 protected:
  void DispatchBuiltIn(TMessage& Message) override;

 private:
  bool checked_ = false;
  TAlignment alignment_ = taRightJustify;
};

class TGroupBox : public TWinControl {
 public:
  using ThisClass = TGroupBox;
  explicit TGroupBox(TComponent* AOwner);
};

class TRadioGroup : public TGroupBox {
 public:
  using ThisClass = TRadioGroup;
  explicit TRadioGroup(TComponent* AOwner);
  ~TRadioGroup() override;
  TStrings* GetItems() const { return items_; }
  int GetItemIndex() const { return itemIndex_; }
  // From code too: checks that button and fires OnClick when the index changes.
  void SetItemIndex(int v);
  int GetColumns() const { return columns_; }
  void SetColumns(int v) { columns_ = v < 1 ? 1 : v; Changed(TViewChange::Style); }
  TRadioButton* Buttons(int Index) const;
  VCL_OBJECT(TStrings, Items, GetItems);
  VCL_PROPERTY(int, ItemIndex, GetItemIndex, SetItemIndex);
  VCL_PROPERTY(int, Columns, GetColumns, SetColumns);

 private:
  friend class TRadioGroupItems;
  void ItemsChanged();
  void ButtonClicked(TRadioButton* b);
  TStrings* items_;
  std::vector<TRadioButton*> buttons_;
  int itemIndex_ = -1;
  int columns_ = 1;
  bool updating_ = false;
};

class TPanel : public TCustomControl {
 public:
  using ThisClass = TPanel;
  explicit TPanel(TComponent* AOwner);
  TBevelCut BevelOuter = bvRaised;
  TBevelCut BevelInner = bvNone;
  int BevelWidth = 1;
  TBorderStyle BorderStyle = bsNone;
  TAlignment Alignment = taCenter;
  bool FullRepaint = true;
};

// ---------------------------------------------------------------------------------------
// Combo boxes and list boxes
// ---------------------------------------------------------------------------------------
// The item list of a list control: tells its control of every change.
class TControlItems : public TStrings {
 public:
  explicit TControlItems(std::function<void(Change, int)> notify) : notify_(std::move(notify)) {}
  bool Sorted = false;
  // Puts the items in order now (without regard to case).
  void SortNow();
  int Add(const String& S) override;
  int AddObject(const String& S, TObject* AObject) override;

 protected:
  void Changed(Change kind, int index) override;

 private:
  std::function<void(Change, int)> notify_;
};

class TComboBox : public TWinControl {
 public:
  using ThisClass = TComboBox;
  explicit TComboBox(TComponent* AOwner);
  ~TComboBox() override;
  TStrings* GetItems() const { return items_; }
  int GetItemIndex() const { return itemIndex_; }
  // From code: no OnChange/OnSelect; the text follows the item (empty for -1).
  void SetItemIndex(int v);
  String GetText() const override;
  // From code: a drop-down list selects the item with that text (or none); a drop-down
  // combo takes the text.  OnChange does not fire.
  void SetText(const String& v) override;
  TComboBoxStyle GetStyle() const { return style_; }
  void SetStyle(TComboBoxStyle v) { style_ = v; Changed(TViewChange::Style); }
  bool GetSorted() const;
  void SetSorted(bool v);
  int GetDropDownCount() const { return dropDownCount_; }
  void SetDropDownCount(int v) { dropDownCount_ = v; Changed(TViewChange::Style); }
  bool GetDroppedDown() const { return droppedDown_; }
  void SetDroppedDown(bool v);
  int GetDroppedWidth() const { return droppedWidth_; }
  int GetMaxLength() const { return maxLength_; }
  void SetMaxLength(int v) { maxLength_ = v; }
  void Clear();
  void AddItem(const String& Item, TObject* AObject) { items_->AddObject(Item, AObject); }
  // The user picks item Index from the list: text follows, then OnClick, then OnSelect
  // (OnChange when OnSelect is not assigned).
  void UserSelect(int Index);
  // The whole text after an edit the user made in a drop-down combo (see TEdit::UserSetText;
  // nothing is refused here): OnChange.  False when the combo takes no text.
  bool UserSetText(const String& v);
  // The caret and selection of a drop-down combo's text, in bytes.
  int GetSelStart() const { return selStart_; }
  void SetSelStart(int v);
  int GetSelLength() const { return selLength_; }
  void SetSelLength(int v);
  // A character typed by the user (after OnKeyPress) into a drop-down combo: inserted at
  // the caret in place of the selection (backspace deletes), within MaxLength; OnChange.
  // A drop-down list (csDropDownList and the owner-drawn styles) takes no text: a printable
  // character chooses the next item after the chosen one (from the first, round to the
  // start) whose text starts with it, letters in either case, as the user's choice
  // (OnSelect, else OnChange).  Whether the text or the choice changed.
  bool TypeChar(char Key);
  char KeyPress(char Key) override;

  VCL_OBJECT(TStrings, Items, GetItems);
  VCL_PROPERTY(int, ItemIndex, GetItemIndex, SetItemIndex);
  VCL_PROPERTY(TComboBoxStyle, Style, GetStyle, SetStyle);
  VCL_PROPERTY(bool, Sorted, GetSorted, SetSorted);
  VCL_PROPERTY(int, DropDownCount, GetDropDownCount, SetDropDownCount);
  VCL_PROPERTY(bool, DroppedDown, GetDroppedDown, SetDroppedDown);
  VCL_PROPERTY(int, MaxLength, GetMaxLength, SetMaxLength);
  VCL_PROPERTY(int, SelStart, GetSelStart, SetSelStart);
  VCL_PROPERTY(int, SelLength, GetSelLength, SetSelLength);
  VCL_EVENT(TNotifyEvent, OnChange);
  VCL_EVENT(TNotifyEvent, OnSelect);
  VCL_EVENT(TNotifyEvent, OnDropDown);
  VCL_EVENT(TNotifyEvent, OnCloseUp);

 protected:
  void DispatchBuiltIn(TMessage& Message) override;

 private:
  void ItemsChanged(TStrings::Change kind, int index);
  TControlItems* items_;
  int itemIndex_ = -1;
  String text_;
  TComboBoxStyle style_ = csDropDown;
  int dropDownCount_ = 8;
  bool droppedDown_ = false;
  int droppedWidth_ = 0;
  int maxLength_ = 0;
  int selStart_ = 0;
  int selLength_ = 0;
};

class TListBox : public TWinControl {
 public:
  using ThisClass = TListBox;
  explicit TListBox(TComponent* AOwner);
  ~TListBox() override;
  TStrings* GetItems() const { return items_; }
  int GetItemIndex() const { return itemIndex_; }
  void SetItemIndex(int v);  // from code: no event
  bool GetSelected(int Index) const;
  void SetSelected(int Index, bool v);
  int GetSelCount() const;
  bool GetSorted() const;
  void SetSorted(bool v);
  void Clear();
  // The user clicks item Index: it becomes the selection, then OnClick.
  void UserSelect(int Index);
  VCL_OBJECT(TStrings, Items, GetItems);
  VCL_PROPERTY(int, ItemIndex, GetItemIndex, SetItemIndex);
  VCL_INDEXED(bool, Selected, GetSelected, SetSelected);
  VCL_PROPERTY_RO(int, SelCount, GetSelCount);
  VCL_PROPERTY(bool, Sorted, GetSorted, SetSorted);
  bool MultiSelect = false;
  int ItemHeight = 13;

 private:
  void ItemsChanged(TStrings::Change kind, int index);
  TControlItems* items_;
  int itemIndex_ = -1;
  std::vector<bool> selected_;
};

// ---------------------------------------------------------------------------------------
// List views
// ---------------------------------------------------------------------------------------
class TListView;
class TListItems;

class TListColumn : public TPersistent {
 public:
  using ThisClass = TListColumn;
  explicit TListColumn(TListView* owner) : owner_(owner) {}
  String GetCaption() const { return caption_; }
  void SetCaption(const String& v);
  int GetWidth() const { return width_; }
  void SetWidth(int v);
  TAlignment GetAlignment() const { return alignment_; }
  void SetAlignment(TAlignment v);
  int GetIndex() const;
  VCL_PROPERTY(String, Caption, GetCaption, SetCaption);
  VCL_PROPERTY(int, Width, GetWidth, SetWidth);
  VCL_PROPERTY(TAlignment, Alignment, GetAlignment, SetAlignment);
  VCL_PROPERTY_RO(int, Index, GetIndex);
  int Tag = 0;
  bool AutoSize = false;

 private:
  TListView* owner_;
  String caption_;
  int width_ = 50;
  TAlignment alignment_ = taLeftJustify;
};

class TListColumns : public TPersistent {
 public:
  using ThisClass = TListColumns;
  explicit TListColumns(TListView* owner) : owner_(owner) {}
  ~TListColumns() override;
  TListColumn* Add();
  void Delete(int Index);
  void Clear();
  int GetCount() const { return (int)cols_.size(); }
  TListColumn* GetItem(int Index) const;
  TListColumn* operator[](int Index) const { return GetItem(Index); }
  int IndexOf(const TListColumn* c) const;
  VCL_PROPERTY_RO(int, Count, GetCount);
  VCL_INDEXED_RO(TListColumn*, Items, GetItem);

 private:
  TListView* owner_;
  std::vector<TListColumn*> cols_;
};

class TListItem : public TPersistent {
 public:
  using ThisClass = TListItem;
  explicit TListItem(TListItems* owner);
  ~TListItem() override;
  String GetCaption() const { return caption_; }
  void SetCaption(const String& v);
  TStrings* GetSubItems() const { return subItems_; }
  int GetSubItemImage(int Index) const;
  void SetSubItemImage(int Index, int Image);
  int GetImageIndex() const { return imageIndex_; }
  void SetImageIndex(int v);
  void* GetData() const { return data_; }
  void SetData(void* v) { data_ = v; }
  bool GetSelected() const { return selected_; }
  // From code too: OnSelectItem fires for the item (and for the item that loses the
  // selection in a single-selection list).
  void SetSelected(bool v);
  bool GetFocused() const { return focused_; }
  void SetFocused(bool v) { focused_ = v; }
  bool GetChecked() const { return checked_; }
  void SetChecked(bool v);
  int GetIndex() const;
  TListView* GetListView() const;
  void Delete();
  void MakeVisible(bool PartialOK) {}
  void Update();

  VCL_PROPERTY(String, Caption, GetCaption, SetCaption);
  VCL_OBJECT(TStrings, SubItems, GetSubItems);
  VCL_INDEXED(int, SubItemImages, GetSubItemImage, SetSubItemImage);
  VCL_PROPERTY(int, ImageIndex, GetImageIndex, SetImageIndex);
  VCL_PROPERTY(void*, Data, GetData, SetData);
  VCL_PROPERTY(bool, Selected, GetSelected, SetSelected);
  VCL_PROPERTY(bool, Focused, GetFocused, SetFocused);
  VCL_PROPERTY(bool, Checked, GetChecked, SetChecked);
  VCL_PROPERTY_RO(int, Index, GetIndex);
  VCL_PROPERTY_RO(TListItems*, Owner, GetOwnerItems);
  TListItems* GetOwnerItems() const { return owner_; }

 private:
  friend class TListView;
  friend class TListItems;
  TListItems* owner_;
  String caption_;
  TStrings* subItems_;
  std::vector<int> subImages_;
  int imageIndex_ = -1;
  void* data_ = nullptr;
  bool selected_ = false;
  bool focused_ = false;
  bool checked_ = false;
};

class TListItems : public TPersistent {
 public:
  using ThisClass = TListItems;
  explicit TListItems(TListView* owner) : owner_(owner) {}
  ~TListItems() override;
  TListItem* Add();
  TListItem* Insert(int Index);
  TListItem* AddItem(TListItem* Item, int Index = -1);
  void Delete(int Index);
  // Removes every item; fires no event.
  void Clear();
  void BeginUpdate() { ++update_; }
  void EndUpdate();
  int GetCount() const { return (int)items_.size(); }
  TListItem* GetItem(int Index) const;
  TListItem* operator[](int Index) const { return GetItem(Index); }
  int IndexOf(const TListItem* Item) const;
  TListView* GetOwnerView() const { return owner_; }
  VCL_PROPERTY_RO(int, Count, GetCount);
  VCL_INDEXED_RO(TListItem*, Item, GetItem);

 private:
  friend class TListView;
  friend class TListItem;
  TListView* owner_;
  std::vector<TListItem*> items_;
  int update_ = 0;
};

class TListView : public TWinControl {
 public:
  using ThisClass = TListView;
  explicit TListView(TComponent* AOwner);
  ~TListView() override;
  TListItems* GetItems() const { return items_; }
  TListColumns* GetColumns() const { return columns_; }
  TViewStyle GetViewStyle() const { return viewStyle_; }
  void SetViewStyle(TViewStyle v) { viewStyle_ = v; Changed(TViewChange::Style); }
  bool GetReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v) { readOnly_ = v; }
  bool GetRowSelect() const { return rowSelect_; }
  void SetRowSelect(bool v) { rowSelect_ = v; Changed(TViewChange::Style); }
  bool GetShowColumnHeaders() const { return showHeaders_; }
  void SetShowColumnHeaders(bool v) { showHeaders_ = v; Changed(TViewChange::Style); }
  bool GetGridLines() const { return gridLines_; }
  void SetGridLines(bool v) { gridLines_ = v; Changed(TViewChange::Style); }
  TBorderStyle GetBorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle v) { borderStyle_ = v; Changed(TViewChange::Style); }
  bool GetMultiSelect() const { return multiSelect_; }
  void SetMultiSelect(bool v) { multiSelect_ = v; }
  bool GetHideSelection() const { return hideSelection_; }
  void SetHideSelection(bool v) { hideSelection_ = v; Changed(TViewChange::Style); }
  bool GetCheckboxes() const { return checkboxes_; }
  void SetCheckboxes(bool v) { checkboxes_ = v; Changed(TViewChange::Style); }
  TImageList* GetSmallImages() const { return smallImages_; }
  void SetSmallImages(TImageList* v);
  TImageList* GetLargeImages() const { return largeImages_; }
  void SetLargeImages(TImageList* v);
  // The first selected item (null when none); setting selects only that item.
  TListItem* GetSelected() const;
  void SetSelected(TListItem* v);
  int GetItemIndex() const;
  void SetItemIndex(int v);
  TListItem* GetItemFocused() const;
  void SetItemFocused(TListItem* v);
  int GetSelCount() const;
  TSortType GetSortType() const { return sortType_; }
  void SetSortType(TSortType v);
  void Clear() { items_->Clear(); }
  // Sorts with a compare function given the two items (as LPARAM) and Data.
  bool CustomSort(TLVCompare SortProc, LPARAM Data);
  // Sorts with OnCompare, or by caption when it is not assigned.
  bool AlphaSort();
  void ClearSelection();
  void SelectAll();
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // User input: a click on a row or a key that moves to it (-1: empty space) selects it and
  // makes it the focused row (OnSelectItem as from code, then OnClick); a double click also
  // fires OnDblClick; a header click OnColumnClick.
  void UserSelect(int Index);
  void UserDblClick(int Index);
  void UserColumnClick(int Column);

  VCL_OBJECT(TListItems, Items, GetItems);
  VCL_OBJECT(TListColumns, Columns, GetColumns);
  VCL_PROPERTY(TViewStyle, ViewStyle, GetViewStyle, SetViewStyle);
  VCL_PROPERTY(bool, ReadOnly, GetReadOnly, SetReadOnly);
  VCL_PROPERTY(bool, RowSelect, GetRowSelect, SetRowSelect);
  VCL_PROPERTY(bool, ShowColumnHeaders, GetShowColumnHeaders, SetShowColumnHeaders);
  VCL_PROPERTY(bool, GridLines, GetGridLines, SetGridLines);
  VCL_PROPERTY(TBorderStyle, BorderStyle, GetBorderStyle, SetBorderStyle);
  VCL_PROPERTY(bool, MultiSelect, GetMultiSelect, SetMultiSelect);
  VCL_PROPERTY(bool, HideSelection, GetHideSelection, SetHideSelection);
  VCL_PROPERTY(bool, Checkboxes, GetCheckboxes, SetCheckboxes);
  VCL_PROPERTY(TImageList*, SmallImages, GetSmallImages, SetSmallImages);
  VCL_PROPERTY(TImageList*, LargeImages, GetLargeImages, SetLargeImages);
  VCL_PROPERTY(TListItem*, Selected, GetSelected, SetSelected);
  VCL_PROPERTY(int, ItemIndex, GetItemIndex, SetItemIndex);
  VCL_PROPERTY(TListItem*, ItemFocused, GetItemFocused, SetItemFocused);
  VCL_PROPERTY_RO(int, SelCount, GetSelCount);
  VCL_PROPERTY(TSortType, SortType, GetSortType, SetSortType);
  VCL_EVENT(TLVSelectItemEvent, OnSelectItem);
  VCL_EVENT(TLVColumnClickEvent, OnColumnClick);
  VCL_EVENT(TLVCompareEvent, OnCompare);
  VCL_EVENT(TLVDeletedEvent, OnDeletion);
  VCL_EVENT(TNotifyEvent, OnChange);

 private:
  friend class TListItem;
  friend class TListItems;
  void ItemSelecting(TListItem* item, bool v);
  void ItemsChanged();
  TListItems* items_;
  TListColumns* columns_;
  TViewStyle viewStyle_ = vsIcon;
  bool readOnly_ = false;
  bool rowSelect_ = false;
  bool showHeaders_ = true;
  bool gridLines_ = false;
  TBorderStyle borderStyle_ = bsSingle;
  bool multiSelect_ = false;
  bool hideSelection_ = true;
  bool checkboxes_ = false;
  TImageList* smallImages_ = nullptr;
  TImageList* largeImages_ = nullptr;
  TSortType sortType_ = stNone;
};

// ---------------------------------------------------------------------------------------
// Track bars and progress bars
// ---------------------------------------------------------------------------------------
class TTrackBar : public TWinControl {
 public:
  using ThisClass = TTrackBar;
  explicit TTrackBar(TComponent* AOwner);
  int GetMin() const { return min_; }
  void SetMin(int v);
  int GetMax() const { return max_; }
  void SetMax(int v);
  int GetPosition() const { return position_; }
  // Clamped to Min..Max; OnChange fires when the position changes (from code too).
  void SetPosition(int v);
  // The user moves the thumb.
  void UserSetPosition(int v) { SetPosition(v); }
  VCL_PROPERTY(int, Min, GetMin, SetMin);
  VCL_PROPERTY(int, Max, GetMax, SetMax);
  VCL_PROPERTY(int, Position, GetPosition, SetPosition);
  int Frequency = 1;
  int PageSize = 2;
  int LineSize = 1;
  int ThumbLength = 20;
  bool SliderVisible = true;
  TTrackBarOrientation Orientation = trHorizontal;
  TTickStyle TickStyle = tsAuto;
  TTickMark TickMarks = tmBottomRight;
  VCL_EVENT(TNotifyEvent, OnChange);

 private:
  int min_ = 0, max_ = 10, position_ = 0;
};

class TProgressBar : public TWinControl {
 public:
  using ThisClass = TProgressBar;
  explicit TProgressBar(TComponent* AOwner);
  int GetMin() const { return min_; }
  void SetMin(int v) { min_ = v; SetPosition(position_); }
  int GetMax() const { return max_; }
  void SetMax(int v) { max_ = v; SetPosition(position_); }
  int GetPosition() const { return position_; }
  void SetPosition(int v);
  void StepIt() { SetPosition(position_ + Step); }
  void StepBy(int d) { SetPosition(position_ + d); }
  VCL_PROPERTY(int, Min, GetMin, SetMin);
  VCL_PROPERTY(int, Max, GetMax, SetMax);
  VCL_PROPERTY(int, Position, GetPosition, SetPosition);
  int Step = 10;

 private:
  int min_ = 0, max_ = 100, position_ = 0;
};

// ---------------------------------------------------------------------------------------
// Images and image lists
// ---------------------------------------------------------------------------------------
class TImage : public TGraphicControl {
 public:
  using ThisClass = TImage;
  explicit TImage(TComponent* AOwner);
  ~TImage() override;
  TPicture* GetPicture() const { return const_cast<TPicture*>(&picture_); }
  // Whether the picture shown is a picture made for the disabled state: the view shows it as
  // it is.  Otherwise a disabled image that takes clicks is drawn greyed, as the platform
  // draws a disabled picture.
  virtual bool ShowsDisabledPicture() const { return false; }
  // The picture's bitmap canvas (a picture of another kind becomes a bitmap).
  TCanvas* GetCanvas() const;
  bool GetStretch() const { return stretch_; }
  void SetStretch(bool v) { stretch_ = v; Changed(TViewChange::Picture); }
  bool GetCenter() const { return center_; }
  void SetCenter(bool v) { center_ = v; Changed(TViewChange::Picture); }
  bool GetProportional() const { return proportional_; }
  void SetProportional(bool v) { proportional_ = v; Changed(TViewChange::Picture); }
  bool GetTransparent() const { return transparent_; }
  void SetTransparent(bool v) { transparent_ = v; Changed(TViewChange::Picture); }
  VCL_OBJECT(TPicture, Picture, GetPicture);
  VCL_PROPERTY_RO(TCanvas*, Canvas, GetCanvas);
  VCL_PROPERTY(bool, Stretch, GetStretch, SetStretch);
  VCL_PROPERTY(bool, Center, GetCenter, SetCenter);
  VCL_PROPERTY(bool, Proportional, GetProportional, SetProportional);
  VCL_PROPERTY(bool, Transparent, GetTransparent, SetTransparent);
  VCL_EVENT(TNotifyEvent, OnProgress);

 protected:
  void AdjustSize() override;
  virtual void PictureChanged();

 private:
  TPicture picture_;
  bool stretch_ = false;
  bool center_ = false;
  bool proportional_ = false;
  bool transparent_ = false;
};

enum TDrawingStyle { dsFocus, dsSelected, dsNormal, dsTransparent };

class TImageList : public TComponent {
 public:
  using ThisClass = TImageList;
  explicit TImageList(TComponent* AOwner);
  // Width and height of every image (default 16 x 16); changing them clears the list.
  int GetWidth() const { return width_; }
  void SetWidth(int v);
  int GetHeight() const { return height_; }
  void SetHeight(int v);
  int GetCount() const { return (int)images_.size(); }
  // Adds a graphic (scaled to the list's size when it differs); returns its index.  A picture
  // loaded on demand and not decoded yet is decoded when its image is first needed (Image,
  // Draw, GetBitmap, GetIcon): its size, known already, tells how many images it gives, and
  // should it then fail to decode, its images are blank.
  int Add(TBitmap* Image, TBitmap* Mask);
  int AddMasked(TBitmap* Image, TColor MaskColor);
  int AddIcon(TIcon* Icon);
  int AddGraphic(TGraphic* Graphic);
  void Delete(int Index);
  void Clear();
  void Replace(int Index, TBitmap* Image, TBitmap* Mask);
  // Draws image Index into a canvas at X, Y (alpha-blended); a disabled image is drawn grey.
  void Draw(TCanvas* Canvas, int X, int Y, int Index, bool Enabled = true);
  // Image Index into a bitmap (resized to the image); false for a bad index.
  bool GetBitmap(int Index, TBitmap* Image);
  bool GetIcon(int Index, TIcon* Icon);
  const TPixelImage* Image(int Index) const;
  // Counts the changes of the images: a view that keeps copies of them takes them again when
  // it moved.
  unsigned GetChangeCount() const { return changes_; }
  VCL_PROPERTY(int, Width, GetWidth, SetWidth);
  VCL_PROPERTY(int, Height, GetHeight, SetHeight);
  VCL_PROPERTY_RO(int, Count, GetCount);
  TColor BkColor = clNone;
  TColor BlendColor = clNone;
  bool Masked = true;
  TDrawingStyle DrawingStyle = dsNormal;
  VCL_EVENT(TNotifyEvent, OnChange);

 private:
  // An image still to be taken from a picture not decoded yet: the column of a strip, or
  // the whole picture scaled (Left -1).
  struct Later {
    std::shared_ptr<const TPicture> Source;
    int Left = -1;
  };
  void Changed();
  void TakeLater(size_t Index) const;
  int width_ = 16, height_ = 16;
  unsigned changes_ = 0;
  mutable std::vector<TPixelImage> images_;
  mutable std::vector<Later> later_;  // beside images_: what each still waits for
};

// ---------------------------------------------------------------------------------------
// Menus
// ---------------------------------------------------------------------------------------
class TMenuItem : public TComponent {
 public:
  using ThisClass = TMenuItem;
  explicit TMenuItem(TComponent* AOwner);
  ~TMenuItem() override;
  String GetCaption() const { return caption_; }
  void SetCaption(const String& v) { caption_ = v; Changed(); }
  bool GetChecked() const { return checked_; }
  void SetChecked(bool v);
  bool GetEnabled() const { return enabled_; }
  void SetEnabled(bool v) { enabled_ = v; Changed(); }
  bool GetVisible() const { return visible_; }
  void SetVisible(bool v) { visible_ = v; Changed(); }
  bool GetDefault() const { return default_; }
  void SetDefault(bool v) { default_ = v; Changed(); }
  int GetCount() const { return (int)items_.size(); }
  TMenuItem* GetItem(int Index) const;
  TMenuItem* GetParentItem() const { return parent_; }
  int GetMenuIndex() const;
  void SetMenuIndex(int v);
  TMenuAutoFlag GetAutoHotkeys() const { return autoHotkeys_; }
  void SetAutoHotkeys(TMenuAutoFlag v) { autoHotkeys_ = v; Changed(); }
  TMenuAutoFlag GetAutoLineReduction() const { return autoLines_; }
  void SetAutoLineReduction(TMenuAutoFlag v) { autoLines_ = v; Changed(); }

  void Add(TMenuItem* Item);
  void Insert(int Index, TMenuItem* Item);
  // Takes item Index out of the menu (its owner still frees it).
  void Delete(int Index);
  // Takes the item out without freeing it.
  void Remove(TMenuItem* Item);
  void Clear();
  int IndexOf(TMenuItem* Item) const;
  TMenuItem* Find(const String& Caption) const;
  bool IsLine() const { return caption_ == "-"; }
  virtual void Click();
  // Effective flags after maParent is resolved.
  bool AutoHotkeysOn() const;
  bool AutoLineReductionOn() const;
  // The items as shown: invisible items left out; with automatic line reduction, leading,
  // trailing and repeated separators left out.
  std::vector<TMenuItem*> ShownItems() const;
  // The caption as shown: with automatic hotkeys, an accelerator "&" is added where the
  // caption has none and a free letter exists.
  String ShownCaption() const;

  VCL_PROPERTY(String, Caption, GetCaption, SetCaption);
  VCL_PROPERTY(bool, Checked, GetChecked, SetChecked);
  VCL_PROPERTY(bool, Enabled, GetEnabled, SetEnabled);
  VCL_PROPERTY(bool, Visible, GetVisible, SetVisible);
  VCL_PROPERTY(bool, Default, GetDefault, SetDefault);
  VCL_PROPERTY_RO(int, Count, GetCount);
  VCL_INDEXED_RO(TMenuItem*, Items, GetItem);
  VCL_PROPERTY_RO(TMenuItem*, Parent, GetParentItem);
  VCL_PROPERTY(int, MenuIndex, GetMenuIndex, SetMenuIndex);
  VCL_PROPERTY(TMenuAutoFlag, AutoHotkeys, GetAutoHotkeys, SetAutoHotkeys);
  VCL_PROPERTY(TMenuAutoFlag, AutoLineReduction, GetAutoLineReduction, SetAutoLineReduction);
  TMenuItem* operator[](int Index) const { return GetItem(Index); }
  bool RadioItem = false;
  int GroupIndex = 0;
  int ImageIndex = -1;
  String Hint;
  VCL_EVENT(TNotifyEvent, OnClick);

 private:
  friend class TMenu;
  void Changed();
  String caption_;
  bool checked_ = false;
  bool enabled_ = true;
  bool visible_ = true;
  bool default_ = false;
  TMenuItem* parent_ = nullptr;
  class TMenu* menu_ = nullptr;
  std::vector<TMenuItem*> items_;
  TMenuAutoFlag autoHotkeys_ = maParent;
  TMenuAutoFlag autoLines_ = maParent;
};

class TMenu : public TComponent {
 public:
  using ThisClass = TMenu;
  explicit TMenu(TComponent* AOwner);
  ~TMenu() override;
  TMenuItem* GetItems() const { return items_; }
  TMenuAutoFlag GetAutoHotkeys() const { return autoHotkeys_; }
  void SetAutoHotkeys(TMenuAutoFlag v) { autoHotkeys_ = v == maParent ? maAutomatic : v; }
  TMenuAutoFlag GetAutoLineReduction() const { return autoLines_; }
  void SetAutoLineReduction(TMenuAutoFlag v) { autoLines_ = v == maParent ? maAutomatic : v; }
  VCL_PROPERTY_RO(TMenuItem*, Items, GetItems);
  VCL_PROPERTY(TMenuAutoFlag, AutoHotkeys, GetAutoHotkeys, SetAutoHotkeys);
  VCL_PROPERTY(TMenuAutoFlag, AutoLineReduction, GetAutoLineReduction, SetAutoLineReduction);
  TImageList* Images = nullptr;

 private:
  TMenuItem* items_;
  TMenuAutoFlag autoHotkeys_ = maAutomatic;
  TMenuAutoFlag autoLines_ = maAutomatic;
};

class TPopupMenu : public TMenu {
 public:
  using ThisClass = TPopupMenu;
  explicit TPopupMenu(TComponent* AOwner);
  // Shows the menu at screen position X, Y and waits for the user (or, in tests, the popup
  // responder).  OnPopup first.  The chosen item's OnClick runs after the menu has closed:
  // it is posted and runs when the message loop next handles messages.
  virtual void Popup(int X, int Y);
  TPoint PopupPoint() const { return point_; }
  TComponent* PopupComponent = nullptr;
  bool AutoPopup = true;
  TPopupAlignment Alignment = paLeft;
  VCL_EVENT(TNotifyEvent, OnPopup);

 private:
  TPoint point_;
};

// ---------------------------------------------------------------------------------------
// Timers
// ---------------------------------------------------------------------------------------
// A timer fires OnTimer every Interval ms while Enabled, on the user-interface thread (also
// inside modal loops).  Interval 0 never fires.  Setting Enabled or Interval to the value it
// has already does not restart the timer; a new Interval restarts it.  A handler may switch
// its own timer off.
class TTimer : public TComponent {
 public:
  using ThisClass = TTimer;
  explicit TTimer(TComponent* AOwner);
  ~TTimer() override;
  bool GetEnabled() const { return enabled_; }
  void SetEnabled(bool v);
  unsigned GetInterval() const { return interval_; }
  void SetInterval(unsigned v);
  VCL_PROPERTY(bool, Enabled, GetEnabled, SetEnabled);
  VCL_PROPERTY(unsigned, Interval, GetInterval, SetInterval);
  VCL_EVENT(TNotifyEvent, OnTimer);
  // Runs OnTimer now (what WM_TIMER does).
  void Timer();
  bool Running() const { return id_ != 0; }

 private:
  void Update();
  bool enabled_ = true;
  unsigned interval_ = 1000;
  UINT_PTR id_ = 0;
};
