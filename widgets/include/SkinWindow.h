// The behaviour that the skinned windows of both programs share: the colour key of the
// application ini file, the window region built from the background picture, dragging by
// the background and docking to the main window's edges.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

#include "vcl.h"

// The colour key: Red | Green << 8 | Blue << 16 from [Transparency_Color_Key] of the
// application ini file (defaults 255, 0, 0), low 8 bits of each.
COLORREF VoReadColorKey();
// Builds the region of the background picture's pixels that differ from the key and sets
// it as the window's region.  The background lies at 0,0 of a borderless window.
void VoShapeWindow(TForm* form, TImage* background, COLORREF key);
// Removes the caption and frame bits from the window's style (a borderless window).
void VoMakeBorderless(TForm* form);
// One mouse move over a window's background while it may be dragged: with the left button
// down the window follows the pointer (pressX, pressY: where the button went down) and is
// then docked to target within distance pixels.  One previous pointer position is shared by
// every skinned window of the program.
void VoDragMove(TForm* form, TForm* target, TShiftState shift, int x, int y, int pressX, int pressY, int distance);
// Docks form to target's edges when within d pixels; true when it moved.  Nothing happens
// when either is null or they are the same window.
bool VoSnapToForm(TForm* form, TForm* target, int d);
// The docking test of both main windows.  Whether form is docked to a main window at left,
// top of the size width x height: one of its edges lies on one of the main window's edges and
// the two touch along it (hidden windows count as well).
bool VoIsDocked(const TForm* form, int top, int left, int height, int width);

// The side of the main window a window is docked to.
enum class TDockSide { Below, Above, Right, Left };

// A window docked to a main window, as its placement sees it: its relation (the side and the
// offset along it: from the main window's left edge below or above it, from its top edge
// right or left of it), its size, whether it is shown (a hidden one follows, but takes no
// place from the others), and its kind: a number fixed for each docked window of a program
// (the group's: its place among the application's forms, which a program makes in a fixed
// order), the order of the windows on one side.
struct TDockedWindow {
  TDockSide side;
  int offset;
  int width, height;
  bool shown;
  int kind = 0;
};
// A main window as the placement of its docked windows sees it: its outer bounds, and the
// places of its controls that answer a click, from its top left corner.
struct TDockMain {
  TRect bounds;
  std::vector<TRect> controls;
};
// The one placement of a window docked to a main window, inside `area` (the work area of the
// monitor its group lies on, VoGroupMonitor), against `others` (the places already taken by
// the other shown windows docked to the main window).  It depends on nothing else.  The
// candidates (every slot beside the main window and the others, brought into the area, and
// where no slot has room also those moved clear of a caption, and the area's corners) are
// compared by the ordered table of criteria `kPlacement` in SkinWindow.cpp, each with its name
// and reason.  A window larger than the area keeps its top left corner inside.  `taken` (when
// given) receives the side chosen; the relation itself never changes with it; `offset` (when
// given) where the slot taken lies from the main window's top left corner before it was
// brought into the area (none where no slot had room).
TPoint VoDockedPlace(const TDockedWindow& window, const TDockMain& main, const TRect& area,
                     const std::vector<TRect>& others, TDockSide* taken = nullptr,
                     std::optional<TPoint>* offset = nullptr);
// Where and how the places of a group were decided last (VoDockedPlaces): the main window's
// top left corner there, the places, and for each window in a slot where the slot lies from
// the main window's corner.
struct TDockDecision {
  TPoint at;
  std::vector<TPoint> places;
  std::vector<std::optional<TPoint>> offsets;
};
// The places of the windows docked to one main window: a function of the main window's place,
// its controls, the area and the set of windows, whatever order they are given in.  They are
// placed in a fixed order: by the side of their relation (below, above, right, left), then by
// kind.  Every shown window whose own side at its offset has room (as VoDockedPlace counts it,
// against the own places kept before it) keeps it; then each of the others takes its place
// (VoDockedPlace) against all the places taken so far.
// With `decided` (the last decision; none: decide them here), a small move of the main window
// to and fro never throws a window from one place to another and back: across and down each on
// its own, the point of decision stays while the main window lies within a band of it (half a
// strip, 5 pixels for 400 x 162) and is taken along at the band's edge beyond; the places
// decided there are carried with the main window (a window in a slot from its place beside the
// main window, another from where it lay, staying against an edge of the area it lay against)
// and brought into the area again.  Where the places decided where the main window lies fall
// within the band of those, they are taken instead and become the decision, so a drag there
// and back leaves the windows where they were.  The places are computed once per call, where
// the main window lies; a second time, at the band's edge, only where the point is taken along
// and the places carried from the last decision differ from those.  `decided` receives the
// decision the places came from.
std::vector<TPoint> VoDockedPlaces(const std::vector<TDockedWindow>& windows, const TDockMain& main, const TRect& area,
                                   std::optional<TDockDecision>* decided = nullptr);
// The monitor (an index into monitors) whose work area the windows docked to a main window at
// `main` lie in: `kept` (the one they lay on, when any) while it holds at least a third of the
// main window; else the one that holds most of it (the nearest when none does).  So a main
// window dragged to and fro across the border of two monitors takes its docked windows over
// once, when the other holds two thirds of it, and back only when it is two thirds back.
size_t VoGroupMonitor(const std::vector<TVclMonitor>& monitors, const TRect& main, std::optional<size_t> kept);
// Where form goes beside main on `side` (offset 0, the work area of the main window's
// monitor); the window is not docked by it and may cover the docked ones (a window opened
// over them, such as an editor).
TPoint VoPlaceBeside(const TForm* form, const TForm* main, TDockSide side);
// Opens form docked to main on `side` (offset 0): the relation is kept with main (and the
// form marked docked to it, TForm::DockedTo), every window docked to main takes its place
// (VoDockedPlaces, the new one as shown) and the form is shown.  A window already open moves
// back to it.
void VoOpenDocked(TForm* form, TForm* main, TDockSide side);
// The main window moved from `from` (its left, top before the move) to where it is now, or
// the screens changed (from = where it was): every window docked to it takes the place derived
// from its relation (VoDockedPlaces, on the monitor VoGroupMonitor keeps for them).  Of forms
// (the windows that may be docked to it), one
// that was moved since it last took its place (by the user, the desktop or the program)
// keeps a relation only when it then touched the main window's place before this move
// (VoIsDocked, with the side and offset it had there), and so does a window not docked
// before; a window whose place lies in part off every monitor now (they changed under it)
// keeps its relation however the window manager moved it.  Hidden windows follow too.
void VoFollowDocked(TForm* main, const std::vector<TForm*>& forms, TPoint from);
// The screens changed (WM_DISPLAYCHANGE): a main window of which a part lay on a monitor and
// lies on none now (the monitor went or shrank), or that lies wholly off every monitor, moves
// the least into the work area of the monitor that holds most of it (else the nearest), and
// its docked windows take their places again (VoFollowDocked).  A monitor added moves nothing.
void VoFollowScreens(TForm* main, const std::vector<TForm*>& forms);
// A main window's messages that move the windows docked to it: WM_MOVE (the desktop moved it;
// VoFollowDocked from the place before) and WM_DISPLAYCHANGE (VoFollowScreens), each after the
// form's own handling (`inherited`).  Whether the message was one of them.
bool VoFollowDesktop(TForm* main, TMessage& message, const std::vector<TForm*>& forms,
                     const std::function<void(TMessage&)>& inherited);
// Whether form keeps a relation to main (docked to it); the side and offset when it does.
bool VoDockedTo(const TForm* form, const TForm* main, TDockSide* side = nullptr, int* offset = nullptr);
// The form of the given class name among the application's forms, or null.
TForm* VoFindFormOfClass(const char* className);
