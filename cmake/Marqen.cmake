# Benchmarks register here; `make bench` runs every one of them in the order added.
set_property(GLOBAL PROPERTY MARQEN_BENCHES "")

function(marqen_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(bench_${name} ${ARG_SOURCES})
  target_link_libraries(bench_${name} PRIVATE ${ARG_LIBRARIES})
  set_property(GLOBAL APPEND PROPERTY MARQEN_BENCHES bench_${name})
endfunction()

# A shared library of the project: explicit sources relative to the calling folder, includes from the repository
# root, and no undefined symbols, so a call into a library it does not link fails at link time.
function(marqen_add_library name)
  add_library(${name} SHARED ${ARGN})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  if(NOT MARQEN_SANITIZE)
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()
