// pages
#include "profileedit_fixture.h"
