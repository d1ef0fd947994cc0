# Benchmarks register here; `make bench` runs every one of them in the order added.
set_property(GLOBAL PROPERTY MARQEN_BENCHES "")

function(marqen_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(bench_${name} ${ARG_SOURCES})
  target_link_libraries(bench_${name} PRIVATE ${ARG_LIBRARIES})
  set_property(GLOBAL APPEND PROPERTY MARQEN_BENCHES bench_${name})
endfunction()
