# Certificates made at test time, for the tests of every module that reads certificates.
find_package(OpenSSL REQUIRED)
add_library(vosim_testcerts STATIC "${CMAKE_CURRENT_LIST_DIR}/testcerts.cpp")
target_include_directories(vosim_testcerts PUBLIC "${CMAKE_CURRENT_LIST_DIR}")
target_link_libraries(vosim_testcerts PUBLIC OpenSSL::Crypto)

# The certificate reader and the WAPI certificate store through VoCertMgr.dll.
vo_add_test(sim_wapicerts_test SOURCES "${CMAKE_CURRENT_LIST_DIR}/wapicerts_test.cpp"
            LIBS sim_VoCertMgr vosim_world_headers vosim_testcerts)
target_include_directories(sim_wapicerts_test PRIVATE "${CMAKE_SOURCE_DIR}/sim/world")

# The store file's parser (with the certificate reader under it) under libFuzzer, briefly.
# The certificate decoder is built in (VOSIM_X509_BUILTIN) in place of its module.
set(fz_world "${CMAKE_SOURCE_DIR}/sim/world")
set(fz_sources)
foreach(f fuzz/fuzz_wapicerts fuzz/fuzz_support wapicerts x509 lasting hex ../x509/x509_openssl)
  list(APPEND fz_sources "${fz_world}/${f}.cpp")
endforeach()
vo_fuzz_objects(wapicerts SOURCES ${fz_sources}
  FLAGS "-I${fz_world}" "-I${CMAKE_SOURCE_DIR}/interfaces" "-I${CMAKE_SOURCE_DIR}/platform/winapi/include" -DVOSIM_X509_BUILTIN)
vo_fuzz_target(wapicerts GROUPS wapicerts LIBS -lcrypto SECONDS 10 SEEDS "${fz_world}/fuzz/seeds")

# The system's certificate stores of VoWLAPI.dll and the 802.1X networks that judge them.
vo_add_test(sim_syscerts_test SOURCES "${CMAKE_CURRENT_LIST_DIR}/syscerts_test.cpp"
            LIBS sim_VoWLAPI vosim_world_headers vosim_testcerts)

# The certificate decoder module is found beside the library only.
vo_add_test(sim_x509_module_test SOURCES "${CMAKE_CURRENT_LIST_DIR}/x509_module_test.cpp"
            LIBS vosim_world_headers vosim_testcerts ${CMAKE_DL_LIBS})
add_dependencies(sim_x509_module_test sim_VoCertMgr)
