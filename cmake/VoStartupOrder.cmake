# Start-up order of the code (optimised builds).
#
# The kernel maps the pages around each page of a program it faults in (64 KB), so code run
# at start that lies spread over the whole file makes all of it resident.  For the programs
# and libraries listed here, the functions that run from start to an idle main window are
# linked first and together, the rest of the code after them: it stays on disk until needed.
#
# The lists (tools/startup-order/<file name>.txt, one symbol name a line, '#' starts a
# comment) are written by scripts/startup-order from a run of the optimised build.  Each
# function has a section of its own (-ffunction-sections, ".text.<symbol>"), so a list
# becomes a linker script that places those sections ahead of the rest of the code.  A name
# that no longer exists matches nothing and costs nothing; a stale list only costs some of
# the gain.  A linker that does not take such a script links as before.
#
# Valgrind takes a file's code to be its ".text" section: under callgrind the functions linked
# first keep their names but are counted under the file "???".  Configure with
# -DVO_STARTUP_ORDER=OFF to see them under their file.

set(VO_STARTUP_ORDER_DIR "${CMAKE_SOURCE_DIR}/tools/startup-order")
option(VO_STARTUP_ORDER "Link the code that runs at start first (optimised builds)" ON)

# Does the linker take a script that adds an output section ahead of the default ".text"?
if(VO_STARTUP_ORDER AND NOT DEFINED VO_LINKER_INSERTS_SECTIONS)
  set(probe "${CMAKE_BINARY_DIR}/CMakeFiles/vo_startup_order_probe.ld")
  file(WRITE "${probe}" "SECTIONS\n{\n  .text.start_order :\n  {\n    *(.text.main)\n  }\n}\nINSERT BEFORE .text;\n")
  include(CheckLinkerFlag)
  check_linker_flag(CXX "LINKER:-T,${probe}" VO_LINKER_INSERTS_SECTIONS)
endif()

# vo_startup_order(target FILE_NAME): link the functions of tools/startup-order/FILE_NAME.txt
# first, in the optimised builds, when the list exists and the linker can.
function(vo_startup_order target file_name)
  set(list "${VO_STARTUP_ORDER_DIR}/${file_name}.txt")
  if(NOT VO_STARTUP_ORDER OR NOT VO_LINKER_INSERTS_SECTIONS OR NOT TARGET ${target} OR NOT EXISTS "${list}")
    return()
  endif()
  # The list is read when the build is configured, and a change to it configures again.
  set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${list}")
  file(STRINGS "${list}" names)
  set(body "")
  foreach(name IN LISTS names)
    # Only plain symbol names: anything else (comments, stray text) is left out.
    if(name MATCHES "^[A-Za-z_.$][A-Za-z0-9_.$]*$")
      string(APPEND body "    *(.text.${name} .text.hot.${name} .text.startup.${name})\n")
    endif()
  endforeach()
  set(script "${CMAKE_BINARY_DIR}/startup-order/${file_name}.ld")
  # The C run-time's start and set-up code (the program's entry, the constructor and
  # destructor table walkers, atexit) runs at every start too; its sections have no names of
  # their own.
  set(runtime "    *crt1.o(.text .text.*)\n    *crti.o(.text .text.*)\n    *crtbegin*.o(.text .text.*)\n    *crtend*.o(.text .text.*)\n    *libc_nonshared.a:*(.text .text.*)\n")
  set(text "/* Written from tools/startup-order/${file_name}.txt by cmake/VoStartupOrder.cmake */\nSECTIONS\n{\n  .text.start_order :\n  {\n${runtime}${body}  }\n}\nINSERT BEFORE .text;\n")
  # Written only when it changes, so that an unchanged list links nothing again.
  if(EXISTS "${script}")
    file(READ "${script}" old)
  else()
    set(old "")
  endif()
  if(NOT old STREQUAL text)
    file(WRITE "${script}" "${text}")
  endif()
  target_link_options(${target} PRIVATE "$<${VO_OPTIMISED}:LINKER:-T,${script}>")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${script}")
endfunction()
