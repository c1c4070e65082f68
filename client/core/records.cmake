# vo_client_records: the value maps of the driver records, their level-4 dumps and the
# scan repository.  Included by client/core/CMakeLists.txt.
add_library(vo_client_records STATIC
  ${CMAKE_CURRENT_LIST_DIR}/RecordMaps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Dump.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScanReposit.cpp)
# Only headers of the wrapper are needed here (its exports are inline members), so the
# wrapper's library may link this one without a cycle.
target_include_directories(vo_client_records PUBLIC
  "${CMAKE_CURRENT_LIST_DIR}" "${CMAKE_CURRENT_LIST_DIR}/../../interfaces")
target_link_libraries(vo_client_records PUBLIC vo_common winapi)

if(VO_BUILD_TESTS)
  vo_add_test(client_records_test
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/tests/maps_records_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/tests/dump_records_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/tests/reposit_test.cpp
    LIBS vo_client_records client_core)
endif()
