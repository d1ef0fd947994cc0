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
# Every such library is listed in MARQEN_LIBRARIES, in the order made, so the packages carry each one.
set_property(GLOBAL PROPERTY MARQEN_LIBRARIES "")
function(marqen_add_library name)
  add_library(${name} SHARED ${ARGN})
  set_property(GLOBAL APPEND PROPERTY MARQEN_LIBRARIES ${name})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  if(NOT MARQEN_SANITIZE)
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()

# An area: its logic as the shared library marqen_feature_<area> (repositories, use cases, rules; no Qt Quick),
# and its screens (view models registered with QML_ELEMENT, and its qml/ files) in the program's QML module.
# Paths are relative to the area's folder; its qml/ files land under qml/<area>/ in the module.
function(marqen_add_area area)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK;SCREEN_SOURCES;QML" ${ARGN})
  set(target marqen_feature_${area})
  if(ARG_SOURCES)
    marqen_add_library(${target} ${ARG_SOURCES})
    target_link_libraries(${target} PUBLIC ${ARG_LINK})
    # Its QObjects are described to the type registrar of the program's QML module.
    qt_extract_metatypes(${target})
    set_property(GLOBAL APPEND PROPERTY MARQEN_AREA_LIBRARIES ${target})
  endif()
  foreach(file IN LISTS ARG_SCREEN_SOURCES)
    set_property(GLOBAL APPEND PROPERTY MARQEN_SCREEN_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/${file})
  endforeach()
  if(ARG_SCREEN_SOURCES)
    set_property(GLOBAL APPEND PROPERTY MARQEN_SCREEN_INCLUDE_DIRS ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  foreach(file IN LISTS ARG_QML)
    set_property(GLOBAL APPEND PROPERTY MARQEN_SCREEN_QML ${CMAKE_CURRENT_SOURCE_DIR}/${file})
  endforeach()
endfunction()
