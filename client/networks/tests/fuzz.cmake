# The scan-list fuzz target (cmake/VoFuzz.cmake), run for 10 s.
set(fz_root "${CMAKE_SOURCE_DIR}")
set(fz_sources)
foreach(f client/networks/fuzz/fuzz_scanlist client/networks/fuzz/fuzz_support client/networks/SiteSurveyList
    client/core/ScanReposit platform/vcl/src/decoders_strings)
  list(APPEND fz_sources "${fz_root}/${f}.cpp")
endforeach()
vo_fuzz_objects(scanlist SOURCES ${fz_sources}
  FLAGS "-I${fz_root}/client/networks" "-I${fz_root}/client/core" "-I${fz_root}/interfaces" "-I${fz_root}/widgets/common/include"
        "-I${fz_root}/platform/winapi/include" "-I${fz_root}/platform/vcl/include")
vo_fuzz_target(scanlist GROUPS scanlist SECONDS 10 SEEDS "${fz_root}/client/networks/fuzz/seeds" ARGS -max_len=65536)
