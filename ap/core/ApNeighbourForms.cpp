#include "ApNeighbourForms.h"

#include "ApHideForm.h"
#include "ApResourceForm.h"

// The configuration wizard and the advanced settings window are in the configuration folder.
