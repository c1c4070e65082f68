// Small builders of the plain controls the advanced pages and windows place.
#pragma once

#include <string>

#include "vcl.h"

// A transparent label of fixed width, 14 pixels high.
TLabel* NewPageLabel(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width,
                     const std::string& text);
// An unticked check box of the given width, 17 pixels high.
TCheckBox* NewPageCheckBox(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width,
                           const std::string& text);
