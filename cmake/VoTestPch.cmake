# One precompiled header shared by every test program (vo_add_test): GoogleTest, GoogleMock,
# the standard library and the Qt widgets the tests use (cmake/test_pch.h).  These headers are
# about half of a test file's compile; parsed once here instead of in some 270 test files.
# VO_TEST_PCH=OFF compiles the tests without it (each test file still names its own headers;
# that build shows one that does not).
#
# GCC takes a precompiled header only where it was made with the same options: so the header is
# made with -fPIC, as the Qt widgets need, and the test programs are compiled with -fPIC too; it
# is made without Qt's module definitions (the headers here do not read them), which the tests
# that use Qt add.  A header that does not fit is an error (-Winvalid-pch under -Werror), not a
# silent slow compile.
option(VO_TEST_PCH "Compile the tests with one shared precompiled header" ON)

function(vo_define_test_pch)
  if(NOT VO_TEST_PCH OR TARGET vo_test_pch)
    return()
  endif()
  # A C file as well: CMake makes a header for each language the project has (test_pch.h is
  # empty in C).
  add_library(vo_test_pch OBJECT "${CMAKE_SOURCE_DIR}/cmake/test_pch.cpp" "${CMAKE_SOURCE_DIR}/cmake/test_pch.c")
  target_link_libraries(vo_test_pch PRIVATE GTest::gtest GTest::gmock)
  set_target_properties(vo_test_pch PROPERTIES POSITION_INDEPENDENT_CODE ON)
  if(TARGET Qt6::Widgets)
    foreach(qt Core Gui Widgets)
      target_include_directories(vo_test_pch SYSTEM PRIVATE
        "$<TARGET_PROPERTY:Qt6::${qt},INTERFACE_INCLUDE_DIRECTORIES>")
    endforeach()
  endif()
  target_precompile_headers(vo_test_pch PRIVATE "${CMAKE_SOURCE_DIR}/cmake/test_pch.h")
endfunction()

# vo_use_test_pch(target): the target's files are compiled with the shared header.
function(vo_use_test_pch target)
  if(NOT TARGET vo_test_pch)
    return()
  endif()
  target_precompile_headers(${target} REUSE_FROM vo_test_pch)
  target_compile_options(${target} PRIVATE -fPIC)
endfunction()
