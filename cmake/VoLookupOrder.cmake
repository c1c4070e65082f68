# The order in which a program's libraries are searched for symbols (optimised builds).
#
# At start the dynamic loader binds every symbol reference of the program and of each library
# it loads (some 11,000 for a Qt program, and the platform plug-in's and driver libraries' as
# they are opened) by searching the program's library list in order: the program itself, its
# own needed libraries in the order they are named, then theirs.  Each library passed before
# the one that defines a symbol costs a hash check, and the linker names the libraries in the
# order of the link line, where the Qt libraries come highest module first and the C and C++
# run-times last, behind the program's own.  So nearly every binding walked past all of them.
#
# vo_lookup_order(target) names first the libraries that define most of what is bound at
# start (Qt's core, the C library, the C++ library, Qt's graphics library, ...), then the
# rest as before.  Which definition a symbol gets does not change: these libraries define no
# symbol in common but the copies of Qt's template statics that the loader makes one (the
# first found), and the C library's and the maths library's identical functions.  Measured:
# 1.7 million instructions fewer in the loader before the program's entry, 2.2 million fewer
# to the client's message loop.
#
# Left out of the sanitizer builds: their run-time has to come first in the list.
function(vo_lookup_order target)
  if(VO_SANITIZE OR NOT VO_WITH_QT OR NOT TARGET ${target})
    return()
  endif()
  # The Qt libraries' files, as the programs link them.
  find_package(Qt6 COMPONENTS Core Gui Widgets DBus QUIET)
  foreach(module Core Gui Widgets DBus)
    if(NOT TARGET Qt6::${module})
      return()
    endif()
    get_target_property(qt_${module} Qt6::${module} LOCATION)
    if(NOT qt_${module})
      return()
    endif()
  endforeach()
  # Link options come before the objects on the link line, so these are the first libraries
  # the linker records; --no-as-needed records them although nothing refers to them yet.
  set(opts "")
  foreach(item "LINKER:--push-state,--no-as-needed"
               "${qt_Core}" "-l:libc.so.6" "-l:libstdc++.so.6" "${qt_Gui}" "-l:libm.so.6"
               "-l:libgcc_s.so.1" "${qt_Widgets}" "${qt_DBus}"
               "LINKER:--pop-state")
    list(APPEND opts "$<${VO_OPTIMISED}:${item}>")
  endforeach()
  target_link_options(${target} PRIVATE ${opts})
endfunction()
