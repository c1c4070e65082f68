// The arithmetic of the Wi-Fi Direct device map: the ring of five places around the own
// device with the two member places of the middle one, how it turns, which picture a device
// gets and how its label is cut.  The page (TFrameAdvancedWiFiDirect) draws with it.
#pragma once

#include <cstdint>
#include <string>

#include "VoWlLib.h"

namespace wdmap {

// Places on the ring and the member places of the middle ring place.
constexpr int kRingPlaces = 5;
constexpr int kMiddlePlace = 2;
constexpr int kMemberPlaces = 2;
// Every third wheel notch turns the ring (or the members); the counters start here.
constexpr int32_t kWheelNotchesPerTurn = 3;
// Labels show at most this many bytes of a name, then "..".
constexpr size_t kLabelBytes = 8;

// The ring turns clockwise (its first index goes down, devices move to higher places) only
// while the first index is at least -1, so that the middle place keeps a device.
bool TurnRingClockwise(int32_t& firstIndex);
// Counter-clockwise only while the first index is below size - 3.
bool TurnRingCounter(int32_t& firstIndex, int32_t size);
// The members turn back only while the first member shown is not the first one.
bool TurnMembersClockwise(int32_t& firstMember);
// The members turn on only while two members still follow the first one shown.
bool TurnMembersCounter(int32_t& firstMember, int32_t members);
// The first member shown for a middle device with this many members: kept where it still
// shows two members (or all of fewer), else moved back so that it does.
int32_t ClampFirstMember(int32_t firstMember, int32_t members);

// One wheel event on a throttle counter: true for the event that finds it at 3 (the 1st,
// 4th, 7th ...); the counter counts down and starts again at 3 when it reaches 0.
bool WheelNotchActs(int32_t& counter);
// The turn a wheel delta asks for: +1 clockwise (+120), -1 counter-clockwise (-120), 0 for
// any other delta.
int WheelTurn(int delta);

// The kind of place a drag starts on: the first of a row, one in its middle, the last.
enum class DragPlace { First, Middle, Last };
// Half the distance between two places' coordinates, rounded toward zero.
inline int HalfWay(int a, int b) { return (b - a) / 2; }
// The turn a drag of (dx, dy) from a place asks for: +1 clockwise, -1 counter-clockwise,
// 0 none.  toNextX/Y are the half distances to the next place (first and middle places),
// fromPrevX/Y those from the previous place (middle and last places).
int DragTurn(DragPlace place, int dx, int dy, int toNextX, int toNextY, int fromPrevX, int fromPrevY);

// The skin picture of a device by its WPS primary device type (8 bytes: category, OUI,
// sub-category, each in network order) and whether it owns a group ("_Owner" variant).
std::string DevicePictureName(const BYTE* primaryDeviceType, bool owner);

// A device label: the name when it has at most 8 bytes, else its first 8 bytes (cut back
// to a character boundary) followed by "..".
std::string DeviceLabel(const std::string& name);

}  // namespace wdmap
