# cmake -DSRC=file -DDST=file -P copy_unless_link.cmake: copies SRC to DST when they differ,
# unless DST is a symbolic link: a settings file that the user has linked to a copy of their
# own stays linked (the build never writes through it or replaces it).
if(IS_SYMLINK "${DST}")
  return()
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${SRC}" "${DST}" RESULT_VARIABLE r)
if(NOT r EQUAL 0)
  message(FATAL_ERROR "cannot copy ${SRC} to ${DST}")
endif()
