// Small builders of the plain controls the client's pages and windows place.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>

#include "VoImage.h"
#include "vcl.h"

// NewTextLabel (a transparent label sized to its text): VoImage.h.
// A value label of an information box: with width 0 the same as NewTextLabel with no text;
// otherwise of that fixed width, ending a longer text in an ellipsis and showing it whole in
// its hint.
TLabel* NewInfoLabel(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width);
// A transparent label of fixed width, 14 pixels high.
TLabel* NewPageLabel(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width,
                     const std::string& text);
// An unticked check box of the given width, 17 pixels high.
TCheckBox* NewPageCheckBox(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width,
                           const std::string& text);
// A group box with its caption.
TGroupBox* NewPageGroup(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width,
                        int height, const std::string& text);
// A box that shows a path chosen with a Browse button: read-only (typing would have no
// effect, so it takes none; the path can still be selected and copied); 21 pixels high.
TEdit* NewPathBox(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width);
// A panel without bevel or caption that only holds controls.
TPanel* NewPagePanel(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width,
                     int height);
// A push button, 25 pixels high, whose click runs click.
TButton* NewPageButton(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width,
                       const std::string& text, std::function<void(TObject*)> click);
// An unselected radio button, 17 pixels high.
TRadioButton* NewPageRadio(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width,
                           const std::string& text);
// A drop-down list (no typing) of the given items, the first one selected.
TComboBox* NewPageDropDown(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width,
                           std::initializer_list<const char*> items);
// An image button sized to its picture, with a hand cursor and its hint shown.
TVoImage* NewImageButton(TComponent* owner, TWinControl* parent, const char* name, int left, int top,
                         TVoImageStyle style = gsPushButton);
// Picture slots of a button: 0 normal, 1 pressed, and a disabled picture in 2 and 3 when
// given.  Nothing happens without a normal picture.
void SetImageButtonSlots(TVoImage* button, TImage* normal, TImage* down, TImage* disabled = nullptr);
// A tab button of a skinned window's tab strip (24 by 26 at the given left, 19 from the top,
// sized to its pictures), whose click runs click.
TVoImage* NewTabButton(TWinControl* form, const char* name, int left, std::function<void(TObject*)> click);
