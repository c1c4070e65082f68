// Where the keyboard starts at a form's showing.  A control given the focus (SetFocus) while
// its form's OnShow runs is where the keyboard starts at that showing; the view gives the
// form's first tab stop otherwise.
#pragma once

class TForm;
class TWinControl;

// The control the keyboard starts in at this showing of the form (null: the first tab stop).
TWinControl* VclStartFocus(TForm* Form);

namespace vcl_internal {
// The form's OnShow begins (true) or has ended (false).
void FormShowing(TForm* Form, bool Begins);
// The form is gone.
void ForgetStartFocus(TForm* Form);
// SetFocus of a control on the form.
void NoteFocus(TForm* Form, TWinControl* Control);
}  // namespace vcl_internal
