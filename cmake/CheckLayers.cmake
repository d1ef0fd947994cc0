cmake_minimum_required(VERSION 3.25)
# Fails when a source file includes a header of an area its own area may not depend on.
# Run as: cmake -DROOT=<repository> -P cmake/CheckLayers.cmake
# The allowed direction: base <- ledger, settings, network, backend <- auth, sync, documents <- backup <- features
# <- startup <- app, cli. An area may include itself and what is listed for it.
set(allowed_core_base "")
set(allowed_core_ledger "core/base")
set(allowed_core_settings "core/base")
set(allowed_core_network "core/base")
set(allowed_core_backend "core/base")
set(allowed_core_auth "core/base;core/ledger;core/backend")
set(allowed_core_sync "core/base;core/ledger;core/settings;core/network;core/backend")
set(allowed_core_documents "core/base;core/ledger;core/settings")
set(allowed_core_backup "core/base;core/ledger;core/settings;core/network;core/backend;core/sync;core/documents")
set(all_core "core/base;core/ledger;core/settings;core/network;core/backend;core/auth;core/sync;core/documents;core/backup")
set(allowed_features "${all_core};features")
set(allowed_startup "${all_core};features")
set(allowed_app "${all_core};features;startup;app")
set(allowed_cli "${all_core};features;startup")

if(NOT ROOT)
  message(FATAL_ERROR "ROOT is not set")
endif()

set(violations "")
file(GLOB_RECURSE sources RELATIVE ${ROOT}
     ${ROOT}/core/*.h ${ROOT}/core/*.cpp ${ROOT}/features/*.h ${ROOT}/features/*.cpp
     ${ROOT}/startup/*.h ${ROOT}/startup/*.cpp ${ROOT}/app/*.h ${ROOT}/app/*.cpp ${ROOT}/cli/*.h ${ROOT}/cli/*.cpp)
foreach(source IN LISTS sources)
  # The area of a file: core/<folder>, or its top folder.
  string(REGEX MATCH "^(core/[a-z]+|[a-z]+)" area "${source}")
  string(REPLACE "/" "_" key "${area}")
  if(NOT DEFINED allowed_${key})
    list(APPEND violations "${source}: area ${area} has no rule")
    continue()
  endif()
  set(allowed "${area};${allowed_${key}}")
  file(STRINGS ${ROOT}/${source} includes REGEX "^#include \"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" header "${line}")
    string(REGEX MATCH "^(core/[a-z]+|[a-z]+)/" target "${header}")
    if(NOT target)
      continue() # a file beside it, or a test's own header
    endif()
    string(REGEX REPLACE "/$" "" target "${target}")
    if(NOT target IN_LIST allowed AND NOT target STREQUAL area)
      list(APPEND violations "${source}: includes ${header} (${area} may not depend on ${target})")
    endif()
  endforeach()
endforeach()

if(violations)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "Includes against the layer direction:\n  ${text}")
endif()
list(LENGTH sources count)
message(STATUS "Layers: ${count} files include only what their area may depend on")
