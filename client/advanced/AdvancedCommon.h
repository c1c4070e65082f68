// Shared by the advanced-settings window and its pages.
#pragma once

#include "ResourceForm.h"

// The text table of the resource store, or an empty one when the store does not exist.
const CUISTR& AdvancedTexts();
