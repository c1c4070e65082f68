// The class-library substitute: one header for everything.
#pragma once

#include "vcl_core.h"
#include "vcl_graphics.h"
#include "vcl_controls.h"
#include "vcl_forms.h"
#include "vcl_view.h"
