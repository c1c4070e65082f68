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
add_test(NAME sim_fuzz_wapicerts
  COMMAND "${CMAKE_SOURCE_DIR}/sim/world/fuzz/run_fuzz.sh" "${CMAKE_SOURCE_DIR}/sim/world"
          "${CMAKE_BINARY_DIR}/sim_fuzz" 10)
set_tests_properties(sim_fuzz_wapicerts PROPERTIES TIMEOUT 300 LABELS fuzz)

# The system's certificate stores of VoWLAPI.dll and the 802.1X networks that judge them.
vo_add_test(sim_syscerts_test SOURCES "${CMAKE_CURRENT_LIST_DIR}/syscerts_test.cpp"
            LIBS sim_VoWLAPI vosim_world_headers vosim_testcerts)

# The certificate decoder module is found beside the library only.
vo_add_test(sim_x509_module_test SOURCES "${CMAKE_CURRENT_LIST_DIR}/x509_module_test.cpp"
            LIBS vosim_world_headers vosim_testcerts ${CMAKE_DL_LIBS})
add_dependencies(sim_x509_module_test sim_VoCertMgr)
