// Common fixture: virtual clock, fresh class-library state.
#pragma once

#include <gtest/gtest.h>

#include "vcl.h"
#include "vcl_test.h"
#include "winapi_ext.h"

class VclFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    VoClock_UseVirtual(1000);
    VclTest::Reset();
  }
  void TearDown() override { VclTest::Reset(); }
};
