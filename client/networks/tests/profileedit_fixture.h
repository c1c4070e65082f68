// The profile editor with the windows of the entry point, on the simulated library.
#pragma once

#include <string>
#include <vector>

#include "ProfileEditForm.h"
#include "mainform_fixture.h"

class ProfileEditTest : public MainFormTest {
 protected:
  void SetUp() override;
  // Recreates the windows on a scenario with this OS code and adapter type.
  void Start(int os = 12, int adapterType = 4, const std::string& extraScenario = "");
  // Fills the library wrapper's scan repository from the simulated scan list.
  void FillRepository();
  // The texts of a list's rows and their attached values.
  static std::vector<std::string> Rows(TComboBox* c);
  static std::vector<int> Values(TComboBox* c);
  // Stores a profile through the library.
  void Store(const WLANPROFILE& p);
  TFormProfileEdit* E() const { return FormProfileEdit; }
};
