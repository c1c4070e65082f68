// Where the keyboard starts at a form's showing.  A form whose OnShow names the control the
// keyboard starts in (VclFocusAtShowing) gets it there at that showing; the view gives the
// form's first tab stop otherwise.
#pragma once

class TForm;
class TWinControl;

// Called while the control's form runs its OnShow: the keyboard starts in this control at
// this showing (outside an OnShow it does nothing).
void VclFocusAtShowing(TWinControl* Control);

// The control the keyboard starts in at this showing of the form (null: the first tab stop).
TWinControl* VclStartFocus(TForm* Form);

namespace vcl_internal {
// The form's OnShow begins (true) or has ended (false).
void FormShowing(TForm* Form, bool Begins);
// The form is gone.
void ForgetStartFocus(TForm* Form);
}  // namespace vcl_internal
