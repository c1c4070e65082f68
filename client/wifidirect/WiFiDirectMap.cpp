// The device map of the Wi-Fi Direct page: the ring of five places around the own device,
// the two member places of the middle one, their pictures, badges, lines and labels, and
// how the user selects, turns and connects devices on it.
#include "WiFiDirectMap.h"

#include <cstdlib>
#include <cstring>

#include "AdvancedForm.h"
#include "AdvancedWiFiDirectFrame.h"
#include "ClientCommon.h"
#include "MainFormInternal.h"
#include "ResourceForm.h"
#include "VoDebug.h"

// ---------------------------------------------------------------------------------------
// Arithmetic
// ---------------------------------------------------------------------------------------
namespace wdmap {

// Moving the first index down shifts every device one place higher on the ring. It stops at -2,
// where the middle place (first index + 2) still shows row 0. For example, -1 becomes -2 and
// places 0 and 1 go empty; the next call returns false and changes nothing.
bool TurnRingClockwise(int32_t& firstIndex) {
  if (firstIndex < -1) return false;
  --firstIndex;
  return true;
}

// The largest first index allowed is size - 3, so the middle place shows the last row at most.
// With size 5, an index of 1 becomes 2, the middle shows row 4, and a further call returns false.
bool TurnRingCounter(int32_t& firstIndex, int32_t size) {
  if (firstIndex >= size - 3) return false;
  ++firstIndex;
  return true;
}

// The first member shown never goes below 0.
bool TurnMembersClockwise(int32_t& firstMember) {
  if (firstMember <= 0) return false;
  --firstMember;
  return true;
}

// With 5 members the first one shown stops at 3, so members 3 and 4 fill the two places.
bool TurnMembersCounter(int32_t& firstMember, int32_t members) {
  if (firstMember >= members - kMemberPlaces) return false;
  ++firstMember;
  return true;
}

// If it is past the last start that still fills both places, it moves back to that start, then it
// is raised to 0. For example, first 4 with 3 members gives last 1, so 1. With 1 or 0 members,
// last is negative and the result is 0.
int32_t ClampFirstMember(int32_t firstMember, int32_t members) {
  const int32_t last = members - kMemberPlaces;
  if (firstMember > last) firstMember = last;
  return firstMember < 0 ? 0 : firstMember;
}

// Starting from 3, calls return true, false, false, then true again. The counter goes 3 to 2 to 1
// to 0, and 0 resets it to 3.
bool WheelNotchActs(int32_t& counter) {
  const bool acts = counter == kWheelNotchesPerTurn;
  if (--counter <= 0) counter = kWheelNotchesPerTurn;
  return acts;
}

// Only a delta of exactly one notch either way turns; a larger or partial delta gives 0.
int WheelTurn(int delta) { return delta == WHEEL_DELTA ? 1 : delta == -WHEEL_DELTA ? -1 : 0; }

// The ring places step right and down (lefts 33 to 231, tops 28 to 198), so a drag right and down
// past half the way to the next place turns clockwise. Every comparison is strict. A drag of
// exactly half the distance does nothing.
int DragTurn(DragPlace place, int dx, int dy, int toNextX, int toNextY, int fromPrevX, int fromPrevY) {
  switch (place) {
    case DragPlace::First:
      // For the first place, counter-clockwise needs a leftward drag beyond toNextX while the
      // vertical move stays under toNextY.
      if (toNextX < dx && toNextY < dy) return 1;
      if (toNextX < -dx && std::abs(dy) < toNextY) return -1;
      return 0;
    // A middle place turns clockwise toward its next place and counter-clockwise back past half
    // the way from its previous place.
    case DragPlace::Middle:
      if (toNextX < dx && toNextY < dy) return 1;
      if (fromPrevX < -dx && fromPrevY < -dy) return -1;
      return 0;
    // The last place has no next place, so clockwise here is a mostly downward drag: the
    // horizontal move under fromPrevX and the vertical move beyond fromPrevY.
    case DragPlace::Last:
      if (std::abs(dx) < fromPrevX && fromPrevY < dy) return 1;
      if (fromPrevX < -dx && fromPrevY < -dy) return -1;
      return 0;
  }
  // Reached only for a value outside the three enumerators.
  return 0;
}

std::string DevicePictureName(const BYTE* type, bool owner) {
  // Category, OUI and sub-category as stored: the bytes in network order read as
  // little-endian numbers, so category 1 is 0x0100.
  const uint16_t category = static_cast<uint16_t>(type[0] | (type[1] << 8));
  // The sub-category is bytes 6 and 7, combined the same way as the category.
  const uint16_t sub = static_cast<uint16_t>(type[6] | (type[7] << 8));
  std::string name;
  switch (category) {
    case 0x0100: {
      // A computer gets the desktop picture only when byte 5 is nonzero and the sub-category is
      // one of the five listed. Any other combination in category 0x0100 gets the notebook
      // picture.
      const bool desktop = type[5] != 0 && (sub == 0x0100 || sub == 0x0200 || sub == 0x0300 || sub == 0x0400 ||
                                            sub == 0x0600);
      name = desktop ? "ImgDevicePC" : "ImgDeviceNB";
      break;
    }
    case 0x0300: name = "ImgDevicePrinter"; break;
    case 0x0400: name = "ImgDeviceCamera"; break;
    case 0x0600: name = "ImgDeviceAP"; break;
    case 0x0700: name = "ImgDeviceTV"; break;
    case 0x0A00: name = "ImgDeviceSmartphone"; break;
    default: name = "ImgDeviceUnknown"; break;
  }
  // For example, the bytes 00 07 make 0x0700, so the name is ImgDeviceTV, or ImgDeviceTV_Owner for
  // a group owner.
  return owner ? name + "_Owner" : name;
}

// A name of exactly 8 bytes stays whole. A 10-byte name keeps at most its first 8 bytes, cut back
// to a character boundary, and then ".." is added.
std::string DeviceLabel(const std::string& name) {
  if (name.size() <= kLabelBytes) return name;
  return CutAtCharBoundary(name, kLabelBytes) + "..";
}

}  // namespace wdmap

// ---------------------------------------------------------------------------------------
// The page's map
// ---------------------------------------------------------------------------------------
namespace {

using namespace wdmap;

// The two member places are the picture, line and label entries right after the five ring places,
// that is, indices 5 and 6.
constexpr int kMember0 = kRingPlaces, kMember1 = kRingPlaces + 1;

// Design places of the map's controls (left, top, width, height).
struct Place {
  int left, top, width, height;
};
// Entries 0 to 4 follow the ring outward from the own device, and entries 5 and 6 are the member
// places to the right.
constexpr Place kDevicePlaces[TFrameAdvancedWiFiDirect::kPlaces] = {
    {33, 28, 53, 53}, {106, 42, 53, 53}, {179, 64, 53, 53}, {216, 129, 53, 53},
    {231, 198, 53, 53}, {288, 7, 50, 50}, {306, 82, 50, 50}};
// Lines from the own device (or the middle device) to each place, drawn beneath them.
constexpr Place kLinePlaces[TFrameAdvancedWiFiDirect::kPlaces] = {
    {61, 78, 27, 114}, {96, 91, 33, 102}, {110, 107, 81, 93}, {119, 163, 102, 49},
    {121, 219, 113, 9}, {226, 41, 68, 40}, {229, 91, 80, 16}};
// Labels below their pictures; the lowest ring place has its label beside it, clear of
// the information box.
constexpr Place kLabelPlaces[TFrameAdvancedWiFiDirect::kPlaces] = {
    {22, 79, 75, 13}, {95, 93, 75, 13}, {168, 115, 75, 13}, {205, 180, 75, 13},
    {286, 218, 75, 13}, {275, 55, 75, 13}, {293, 130, 75, 13}};
// 37 + 16 = 53, the picture width, so the badge ends flush with the picture's right edge.
constexpr int kBadgeSize = 16, kBadgeLeft = 37;  // the badge sits on the picture's upper right
constexpr Place kOwnDevice = {59, 190, 64, 64};
constexpr Place kRotationButtons[4] = {{8, 110, 20, 20}, {290, 170, 20, 20}, {350, 10, 20, 20}, {362, 110, 20, 20}};
// The information box below the map, its rows, and the hint beside the own device.
constexpr Place kInfoBox = {8, 262, 384, 66};
constexpr Place kInfoTexts[3] = {{12, 16, 86, 13}, {12, 31, 86, 13}, {12, 46, 86, 13}};
constexpr Place kInfoValues[3] = {{100, 16, 170, 13}, {100, 31, 170, 13}, {100, 46, 170, 13}};
constexpr Place kDeviceNum = {272, 16, 106, 13};
constexpr Place kInfoButtons[2] = {{300, 34, 25, 25}, {330, 34, 25, 25}};
constexpr Place kHintToEnable = {136, 200, 250, 40};
// 48 + 16 = 64, so this badge also sits flush with the own picture's right edge.
constexpr Place kOwnBadge = {59 + 48, 190, 16, 16};

void Put(TControl* c, const Place& p) { c->SetBounds(p.left, p.top, p.width, p.height); }

// The parts of a map element; the page owns the elements and their member lists.
const _DEVICE_ENTRY& EntryOf(const _WIFI_DIRECT_TOPOPOGY& e) { return e.Device; }
// The member list of the device in this element, read when it sits in the middle place.
const std::vector<_DEVICE_ENTRY>& MembersOf(const _WIFI_DIRECT_TOPOPOGY& e) { return e.vecSubDeviceList; }

// The name is built from the stored length field rather than from a terminator.
std::string NameOf(const _DEVICE_ENTRY& e) { return WifiDirectName(e.chDeviceName, e.ulStringLen); }

}  // namespace

// Places every map control at its design place and gives each picture its mouse handlers. Each
// handler lambda captures its place index, so one set of handlers serves all seven places.
void TFrameAdvancedWiFiDirect::ArrangeDeviceMap() {
  Put(ImgWiFiDirectOff, kOwnDevice);
  Put(ImgWiFiDirectOn, kOwnDevice);
  Put(ImgIm_GO, kOwnBadge);
  ImgIm_GO->SetTransparent(true);
  Put(lblHintToEnable, kHintToEnable);
  lblHintToEnable->SetAutoSize(false);
  lblHintToEnable->SetWordWrap(true);
  lblHintToEnable->SetTransparent(true);
  Put(grpBoxDeivceInfo, kInfoBox);
  TLabel* texts[3] = {lblSSIDText, lblMACAddressText, lblPresharedKeyText};
  TLabel* values[3] = {lblSSID, lblMACAddress, lblPreSharedKey};
  for (int i = 0; i < 3; ++i) {
    Put(texts[i], kInfoTexts[i]);
    Put(values[i], kInfoValues[i]);
    for (TLabel* l : {texts[i], values[i]}) {
      l->SetAutoSize(false);
      l->SetTransparent(true);
    }
  }
  Put(lblDeviceNum, kDeviceNum);
  lblDeviceNum->SetAutoSize(false);
  lblDeviceNum->SetTransparent(true);
  Put(BtnWPSConnect, kInfoButtons[0]);
  Put(BtnSetGOKey, kInfoButtons[1]);
  for (int i = 0; i < kPlaces; ++i) {
    TImage* img = ImgDevice[i];
    Put(img, kDevicePlaces[i]);
    img->SetCenter(true);
    img->SetTransparent(true);
    img->SetShowHint(true);
    img->SetCursor(crHandPoint);
    Put(ImgConnectDevice[i], kLinePlaces[i]);
    ImgConnectDevice[i]->SetTransparent(true);
    // The lines go to the back so that the pictures drawn over them hide their ends.
    ImgConnectDevice[i]->SendToBack();
    Put(lblDevice[i], kLabelPlaces[i]);
    lblDevice[i]->SetAutoSize(false);
    lblDevice[i]->SetTransparent(true);
    // Only place 4 is left-justified, because its label sits beside the picture rather than below
    // it.
    lblDevice[i]->SetAlignment(i == 4 ? taLeftJustify : taCenter);
    img->OnMouseDown = [this, i](TObject*, TMouseButton b, TShiftState s, int x, int y) {
      ImgDeviceMouseDown(i, b, s, x, y);
    };
    img->OnMouseUp = [this, i](TObject*, TMouseButton b, TShiftState s, int x, int y) {
      ImgDeviceMouseUp(i, b, s, x, y);
    };
    // Click-to-centre is wired only for the four outer ring places. The middle place and the
    // member places get none.
    if (i != kMiddlePlace && i < kRingPlaces) img->OnClick = [this, i](TObject*) { ImgDeviceClick(i); };
    img->OnDblClick = [this, i](TObject*) { ImgDeviceDblClick(i); };
  }
  // The background is sent back after the lines, so it ends up beneath them as well.
  ImgBackground->SendToBack();
  // Only ring places carry an owner badge; the member places have none.
  for (int i = 0; i < kRingPlaces; ++i) {
    const Place& d = kDevicePlaces[i];
    ImgDeviceGO[i]->SetBounds(d.left + kBadgeLeft, d.top, kBadgeSize, kBadgeSize);
    ImgDeviceGO[i]->SetTransparent(true);
  }
  TVoImage* buttons[4] = {BtnRotationClockwise, BtnRotationCounter, BtnRotationClockwise_sub, BtnRotationCounter_sub};
  for (int i = 0; i < 4; ++i) Put(buttons[i], kRotationButtons[i]);
  BtnRotationClockwise->OnClick = [this](TObject* s) { BtnRotationClockwiseClick(s); };
  BtnRotationCounter->OnClick = [this](TObject* s) { BtnRotationCounterClick(s); };
  BtnRotationClockwise_sub->OnClick = [this](TObject* s) { BtnRotationClockwise_subClick(s); };
  BtnRotationCounter_sub->OnClick = [this](TObject* s) { BtnRotationCounter_subClick(s); };
  OnMouseWheel = [this](TObject* s, TShiftState sh, int delta, TPoint pos, bool& handled) {
    FrameMouseWheel(s, sh, delta, pos, handled);
  };
}

// Without the resource form there is no picture. FindImage may also find none; ShowPicture then
// clears the place.
TImage* TFrameAdvancedWiFiDirect::GetDevicePicture(const BYTE* primaryDeviceType, BOOL owner) {
  return FormResource ? FormResource->FindImage(DevicePictureName(primaryDeviceType, owner != 0)) : nullptr;
}

namespace {
// A null source clears the target picture instead of leaving the device shown there before.
void ShowPicture(TImage* to, TImage* from) {
  if (from) to->GetPicture()->Assign(from->GetPicture());
  else to->GetPicture()->Assign(nullptr);
}
}  // namespace

// Redraws the ring from the first index. Every place is hidden first, then each place with a row
// behind it is shown again. The middle place draws its members through UpdateTopologySubGroup.
void TFrameAdvancedWiFiDirect::UpdateTopology() {
  HideTopologyDevices();
  HideSubGroupDevices();
  // The shown count is bounded by the vector's size, so a larger stored count never indexes past
  // the vector.
  const int32_t size = std::min<int32_t>(m_nVecTopologySize, (int32_t)m_vecTopology.size());
  // With a negative first index, n grows and the first places are skipped. For example, a first
  // index of -2 with size 4 gives n = 6: places 0 and 1 stay hidden and places 2 to 4 show rows 0
  // to 2.
  const int32_t n = size - m_nIndexInVecForDevice0;
  const int op = VOWLAPI.VOWL_QueryOPMode();
  for (int k = 0; k < n && k < kRingPlaces; ++k) {
    const int32_t idx = m_nIndexInVecForDevice0 + k;
    if (idx < 0) continue;
    const _WIFI_DIRECT_TOPOPOGY& element = m_vecTopology[idx];
    const _DEVICE_ENTRY& e = EntryOf(element);
    // Bit 0 of EntryStatus marks a legacy device. It gets the legacy picture whatever its type.
    const bool legacy = (e.EntryStatus & 1) != 0;
    TImage* pic = legacy ? (FormResource ? FormResource->ImgDeviceLegacy : nullptr)
                         : GetDevicePicture(e.nPrimaryDeviceType, e.nNumOfSubMember != 0);
    ShowPicture(ImgDevice[k], pic);
    // The badge marks a device whose nRule is 1, the same value that shows "owner" in the
    // information box.
    ImgDeviceGO[k]->SetVisible(e.nRule == 1);
    ImgDevice[k]->SetVisible(true);
    const std::string name = NameOf(e);
    ImgDevice[k]->SetHint(name);
    lblDevice[k]->SetText(DeviceLabel(name));
    lblDevice[k]->SetVisible(true);
    // A line is drawn only to a device connected to the own one.
    ImgConnectDevice[k]->SetVisible(e.bConnectToMe != 0);
    // A device gets the empty menu, with no commands, in these cases: it is already connected, its
    // nRule is 3, it is legacy, or it is an owner (nRule 1) while the mode is station Wi-Fi
    // Direct, the own device is itself an owner, or the own group has more than one member.
    const bool noCommand = e.bConnectToMe || e.nRule == 3 || legacy ||
                           (e.nRule == 1 && (op == OP_MODE_STA_WIFI_DIRECT || MyDeviceData.nRule == 1 ||
                                             m_nNumOfMyGroup > 1));
    ImgDevice[k]->SetPopupMenu(noCommand ? EmptyPopupMenu : DevicePopupMenu);
    // The ring buttons appear only when places 1 and 3 hold a device.
    if (m_bShowRotationButton) {
      if (k == 1 && !BtnRotationClockwise->GetVisible()) BtnRotationClockwise->SetVisible(true);
      if (k == 3 && !BtnRotationCounter->GetVisible()) BtnRotationCounter->SetVisible(true);
    }
    // Only a middle device with members shows the member places.
    if (k == kMiddlePlace) {
      if (e.nNumOfSubMember > 0) UpdateTopologySubGroup(idx);
      else HideSubGroupDevices();
    }
  }
}

// Shows up to two members of the given row, starting at the stored first member, which is clamped
// first.
void TFrameAdvancedWiFiDirect::UpdateTopologySubGroup(int32_t row) {
  HideSubGroupDevices();
  if (row < 0 || row >= (int32_t)m_vecTopology.size()) return;
  const std::vector<_DEVICE_ENTRY>& members = MembersOf(m_vecTopology[row]);
  const int32_t m = (int32_t)members.size();
  // A turn of the ring may bring a device with fewer members into the middle: the first
  // member shown moves back so that its members show.
  m_nIndexInVecForDevice2_0 = ClampFirstMember(m_nIndexInVecForDevice2_0, m);
  const int32_t j = m_nIndexInVecForDevice2_0;
  // A list of one member, or a first member on the last one, fills only the first member place.
  for (int s = 0; s < m - j && s < kMemberPlaces; ++s) {
    const _DEVICE_ENTRY& e = members[j + s];
    const int place = kMember0 + s;
    // Member pictures always use the plain variant, never the owner one.
    ShowPicture(ImgDevice[place], GetDevicePicture(e.nPrimaryDeviceType, FALSE));
    ImgDevice[place]->SetVisible(true);
    const std::string name = NameOf(e);
    ImgDevice[place]->SetHint(name);
    lblDevice[place]->SetText(DeviceLabel(name));
    lblDevice[place]->SetVisible(true);
    ImgConnectDevice[place]->SetVisible(true);
    // Members follow the same rule as the ring for nRule 3 and legacy devices, but their
    // connection and owner state is not checked.
    ImgDevice[place]->SetPopupMenu((e.nRule == 3 || (e.EntryStatus & 1)) ? EmptyPopupMenu : DevicePopupMenu);
    if (m_bShowRotationButton) {
      // For example, with 5 members and a first member of 1, both buttons show: one member lies
      // before, and 1 + 2 = 3 is below 5, so more follow.
      if (s == 0 && j > 0) BtnRotationClockwise_sub->SetVisible(true);
      if (s == 1 && j + kMemberPlaces < m) BtnRotationCounter_sub->SetVisible(true);
    }
  }
}

// ---------------------------------------------------------------------------------------
// Turning
// ---------------------------------------------------------------------------------------
void TFrameAdvancedWiFiDirect::BtnRotationClockwiseClick(TObject*) {
  // The map is redrawn only when the index actually moved.
  if (TurnRingClockwise(m_nIndexInVecForDevice0)) UpdateTopology();
}

void TFrameAdvancedWiFiDirect::BtnRotationCounterClick(TObject*) {
  // The bound uses the stored count, while UpdateTopology bounds what it draws by the vector's
  // size as well.
  if (TurnRingCounter(m_nIndexInVecForDevice0, m_nVecTopologySize)) UpdateTopology();
}

// Returns -1 when the middle place holds no row, so member turns and member look-ups do nothing.
int32_t TFrameAdvancedWiFiDirect::MiddleRow() const {
  const int32_t row = m_nIndexInVecForDevice0 + kMiddlePlace;
  return row >= 0 && row < (int32_t)m_vecTopology.size() && row < m_nVecTopologySize ? row : -1;
}

void TFrameAdvancedWiFiDirect::BtnRotationClockwise_subClick(TObject*) {
  const int32_t row = MiddleRow();
  // A member turn redraws only the member places, not the ring.
  if (row >= 0 && TurnMembersClockwise(m_nIndexInVecForDevice2_0)) UpdateTopologySubGroup(row);
}

void TFrameAdvancedWiFiDirect::BtnRotationCounter_subClick(TObject*) {
  const int32_t row = MiddleRow();
  if (row < 0) return;
  // The bound comes from the entry's member count. The redraw itself clamps to the list's real
  // size.
  const int32_t members = EntryOf(m_vecTopology[row]).nNumOfSubMember;
  if (TurnMembersCounter(m_nIndexInVecForDevice2_0, members)) UpdateTopologySubGroup(row);
}

// ---------------------------------------------------------------------------------------
// Selecting, dragging, clicking
// ---------------------------------------------------------------------------------------
const _DEVICE_ENTRY* TFrameAdvancedWiFiDirect::DeviceAtPlace(int place) const {
  // Maps a place to the entry it shows, or null for an empty place. The returned pointer points
  // into m_vecTopology.
  if (place < kRingPlaces) {
    const int32_t idx = m_nIndexInVecForDevice0 + place;
    if (idx < 0 || idx >= (int32_t)m_vecTopology.size() || idx >= m_nVecTopologySize) return nullptr;
    return &EntryOf(m_vecTopology[idx]);
  }
  const int32_t row = MiddleRow();
  if (row < 0) return nullptr;
  const std::vector<_DEVICE_ENTRY>& members = MembersOf(m_vecTopology[row]);
  // For example, place 6 with a first member of 2 gives member 3.
  const int32_t j = m_nIndexInVecForDevice2_0 + (place - kMember0);
  return j >= 0 && j < (int32_t)members.size() ? &members[j] : nullptr;
}

void TFrameAdvancedWiFiDirect::ImgDeviceMouseDown(int place, TMouseButton Button, TShiftState, int X, int Y) {
  if (const _DEVICE_ENTRY* e = DeviceAtPlace(place)) {
    m_SeleteDeviceEntry = *e;  // a copy: a rebuilt map never invalidates the selection
    ShowSelectedDeviceInfo();
  }
  // A right button press selects the device but keeps the last drag start point.
  if (Button != mbRight) {
    m_nMouseDownX = X;
    m_nMouseDownY = Y;
  }
}

void TFrameAdvancedWiFiDirect::ImgDeviceMouseUp(int place, TMouseButton, TShiftState, int X, int Y) {
  // If either coordinate is unchanged since the press, nothing turns. That covers a click and also
  // a move along one axis only.
  if (X == m_nMouseDownX || Y == m_nMouseDownY) return;
  const int dx = X - m_nMouseDownX, dy = Y - m_nMouseDownY;
  auto L = [this](int p) { return ImgDevice[p]->GetLeft(); };
  auto T = [this](int p) { return ImgDevice[p]->GetTop(); };
  int turn = 0;
  if (place < kRingPlaces) {
    const int last = kRingPlaces - 1;
    const DragPlace kind = place == 0 ? DragPlace::First : place == last ? DragPlace::Last : DragPlace::Middle;
    // At the ends of the ring the missing neighbour is the place itself. Its distances are then
    // zero and go unused by that kind.
    const int next = place < last ? place + 1 : place, prev = place > 0 ? place - 1 : place;
    // With the design places, the half distance from place 0 to place 1 is (36, 7). A drag of (40,
    // 10) from place 0 exceeds both values, so the ring turns clockwise.
    turn = DragTurn(kind, dx, dy, HalfWay(L(place), L(next)), HalfWay(T(place), T(next)),
                    HalfWay(L(prev), L(place)), HalfWay(T(prev), T(place)));
    if (turn > 0) BtnRotationClockwiseClick(nullptr);
    else if (turn < 0) BtnRotationCounterClick(nullptr);
  } else {
    // Half the distance between the two member places, (9, 37) by design. It serves both as the
    // distance to the next place and the distance from the previous one.
    const int hx = HalfWay(L(kMember0), L(kMember1)), hy = HalfWay(T(kMember0), T(kMember1));
    turn = DragTurn(place == kMember0 ? DragPlace::First : DragPlace::Last, dx, dy, hx, hy, hx, hy);
    if (turn > 0) BtnRotationClockwise_subClick(nullptr);
    else if (turn < 0) BtnRotationCounter_subClick(nullptr);
  }
}

void TFrameAdvancedWiFiDirect::ImgDeviceClick(int place) {
  // The selection was copied at mouse-down, which comes before the click, so this tests the
  // clicked device. A device without members does not move.
  if (m_SeleteDeviceEntry.nNumOfSubMember == 0) return;
  // The clicked device with its group turns into the middle place.
  const int steps = kMiddlePlace - place;
  for (int i = 0; i < std::abs(steps); ++i) {
    if (steps > 0) BtnRotationClockwiseClick(nullptr);
    else BtnRotationCounterClick(nullptr);
  }
}

void TFrameAdvancedWiFiDirect::ImgDeviceDblClick(int place) {
  DebugPrint(3, "[Stelvon] TFrameAdvancedWiFiDirect::%sDblClick\n", ImgDevice[place]->GetName().c_str());
  // The picture is passed on, and the connect step finds its device from it.
  OnConnectDevice(ImgDevice[place]);
}

// ---------------------------------------------------------------------------------------
// The wheel
// ---------------------------------------------------------------------------------------
void TFrameAdvancedWiFiDirect::FrameMouseWheel(TObject*, TShiftState, int WheelDelta, TPoint MousePos, bool&) {
  // Wheel events count only while this page is the one shown in the advanced form.
  if (!FormAdvanced || FormAdvanced->pCurFrame != this) return;
  const TPoint origin = FormAdvanced->ClientToScreen(TPoint(0, 0));
  // Turns the screen position into the frame's coordinates: the form's client origin plus the
  // frame's offset within it.
  const int x = MousePos.X - (origin.X + GetLeft()), y = MousePos.Y - (origin.Y + GetTop());
  // Anything below the top of the information box is ignored.
  if (y > grpBoxDeivceInfo->GetTop()) return;
  // With no member places showing, the wheel always turns the ring. Otherwise it turns the ring
  // only when the pointer is left of some visible ring picture's right edge and below its top.
  bool ring = !ImgDevice[kMember0]->GetVisible() && !ImgDevice[kMember1]->GetVisible();
  for (int k = 0; k < kRingPlaces && !ring; ++k) {
    const TImage* img = ImgDevice[k];
    ring = img->GetVisible() && x <= img->GetLeft() + img->GetWidth() && y >= img->GetTop();
  }
  if (ring) {
    // The ring and the members keep separate counters, so notches spent on one do not count toward
    // the other.
    if (!WheelNotchActs(m_nWheelEvent)) return;
    const int turn = WheelTurn(WheelDelta);
    if (turn > 0) BtnRotationClockwiseClick(nullptr);
    else if (turn < 0) BtnRotationCounterClick(nullptr);
    return;
  }
  const TImage* mid = ImgDevice[kMiddlePlace];
  const TImage* m0 = ImgDevice[kMember0];
  const TImage* m1 = ImgDevice[kMember1];
  const int midRight = mid->GetLeft() + mid->GetWidth(), midBottom = mid->GetTop() + mid->GetHeight();
  // The member region is the area right of the middle picture and above it, or right of it down to
  // the bottom of the middle picture or of the second member.
  const bool members = (m0->GetVisible() && x >= mid->GetLeft() && y <= mid->GetTop()) ||
                       (m0->GetVisible() && x >= m0->GetLeft() && y <= mid->GetTop()) ||
                       (m1->GetVisible() && x >= midRight && y <= midBottom) ||
                       (m1->GetVisible() && x >= midRight && y <= m1->GetTop() + m1->GetHeight());
  if (!members) {
    DebugPrint(3, "[Stelvon] TFrameAdvancedWiFiDirect::FrameMouseWheel: no rotation\n");
    return;
  }
  if (!WheelNotchActs(m_nWheelEventSubGroup)) return;
  const int turn = WheelTurn(WheelDelta);
  if (turn > 0) BtnRotationClockwise_subClick(nullptr);
  else if (turn < 0) BtnRotationCounter_subClick(nullptr);
}

// ---------------------------------------------------------------------------------------
// The information box
// ---------------------------------------------------------------------------------------
void TFrameAdvancedWiFiDirect::ShowSelectedDeviceInfo() {
  const CUISTR& t = MainTexts();
  const _DEVICE_ENTRY& e = m_SeleteDeviceEntry;
  // The & is doubled so that the label shows it literally instead of underlining the next letter.
  grpBoxDeivceInfo->SetText(ReplaceNoCase(t.STR_WIFIDIRECT_DEVICEINFO + " " + NameOf(e), "&", "&&"));
  lblSSIDText->SetText(t.STR_SSID);
  lblSSID->SetText("");
  lblMACAddressText->SetText(t.STR_MAC_ADDRESS);
  lblMACAddress->SetText(FormatMacDashes(e.MacAddr));
  // The third row shows the device's role in the group.
  lblPresharedKeyText->SetText(t.STR_WIFIDIRECT_RULE);
  if (e.nRule == 1) {
    lblPreSharedKey->SetText(t.STR_WIFIDIRECT_OWNER);
    // An owner's count is its members plus one when it is connected to the own device. For
    // example, 2 members and a connection give 3, which replaces %d in the text.
    const int32_t count = e.nNumOfSubMember + (e.bConnectToMe ? 1 : 0);
    m_strDeviceNum = ReplaceNoCase(t.STR_WIFIDIRECT_MEMBERNUM, "%d", std::to_string(count));
    lblDeviceNum->SetText(m_strDeviceNum);
  } else {
    lblPreSharedKey->SetText(t.STR_WIFIDIRECT_CLIENT);
    lblDeviceNum->SetText("");
  }
  // Both buttons in the box stay hidden for any selected device.
  BtnWPSConnect->SetVisible(false);
  BtnSetGOKey->SetVisible(false);
}
