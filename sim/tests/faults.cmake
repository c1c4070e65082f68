# Every stored file with each of its file calls failing in turn (open, read, write, fsync,
# rename; EIO, EMFILE, ENOMEM, EACCES, ENOSPC): the test program's own definitions of those
# calls (faultfs.cpp) come before the C library's for every library it loads.
# Six shares, so that CTest runs them side by side.
vo_add_test(sim_faults_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/faults_sim_test.cpp ${CMAKE_CURRENT_LIST_DIR}/faultfs.cpp
            LIBS sim_VoWLAPI vosim_world_headers vosim_testcerts ${CMAKE_DL_LIBS} SHARDS 6)
# Loads the access-point and certificate libraries at run time, as the programs do.
add_dependencies(sim_faults_test sim_VoAPAPI sim_VoCertMgr)
