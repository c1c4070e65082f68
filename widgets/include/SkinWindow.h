// The behaviour that the skinned windows of both programs share: the colour key of the
// application ini file, the window region built from the background picture, dragging by
// the background and docking to the main window's edges.
#pragma once

#include <cstdint>
#include <initializer_list>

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
// The one docking routine of both main windows.  Whether form is docked to a main window at
// left, top of the size width x height: one of its edges lies on one of the main window's
// edges and the two touch along it (hidden windows count as well).
bool VoIsDocked(const TForm* form, int top, int left, int height, int width);
// The windows among forms that are docked to the main window's remembered place (left, top,
// its size height x width) move by dx along X when alongX and by dy along Y when alongY (the
// program's drag and the desktop's moves of its main window carry them).
void VoMoveDocked(std::initializer_list<TForm*> forms, int top, int left, int height, int width, int dx, int dy,
                  bool alongX, bool alongY);
// Where a window opened beside the main window goes, given its place there (left, top: below,
// above, left of or right of main, touching it): that place while the window fits there in
// the work area of the main window's monitor.  Otherwise, across the edge it shares with the
// main window, it goes to the main window's other side when it fits there, else it is
// clamped into the work area; along that edge it slides into the work area (and stays
// docked).  A window larger than the work area keeps its top left corner inside.
TPoint VoPlaceBeside(const TForm* form, const TForm* main, int left, int top);
// VoPlaceBeside's place, then the window is shown.
void VoPlaceAndShowBeside(TForm* form, const TForm* main, int left, int top);
// The form of the given class name among the application's forms, or null.
TForm* VoFindFormOfClass(const char* className);
