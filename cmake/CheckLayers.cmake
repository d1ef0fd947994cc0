cmake_minimum_required(VERSION 3.25)
# Fails when a source file includes a header of an area its own area may not depend on.
# Run as: cmake -DROOT=<repository> -P cmake/CheckLayers.cmake
# The allowed direction: base <- ledger, settings, network, backend <- auth, sync, documents <- backup
# <- features/accounts <- every other features/<area> <- startup <- app, cli. An area may include itself and what
# is listed for it: no area of features includes another one (accounts is below them all), and only app and cli
# include startup (the composition root).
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
set(feature_areas accounts auth collections customers invoices payments products settings)
set(allowed_features_accounts "${all_core}")
set(all_features "")
foreach(area IN LISTS feature_areas)
  list(APPEND all_features features/${area})
  if(NOT area STREQUAL "accounts")
    set(allowed_features_${area} "${all_core};features/accounts")
  endif()
endforeach()
set(allowed_startup "${all_core};${all_features}")
set(allowed_app "${all_core};${all_features};startup;app")
set(allowed_cli "${all_core};${all_features};startup")

if(NOT ROOT)
  message(FATAL_ERROR "ROOT is not set")
endif()

# The area of a path: core/<folder>, features/<folder>, or its top folder.
set(area_pattern "^(core/[a-z]+|features/[a-z]+|[a-z]+)")

set(violations "")
file(GLOB_RECURSE sources RELATIVE ${ROOT}
     ${ROOT}/core/*.h ${ROOT}/core/*.cpp ${ROOT}/features/*.h ${ROOT}/features/*.cpp
     ${ROOT}/startup/*.h ${ROOT}/startup/*.cpp ${ROOT}/app/*.h ${ROOT}/app/*.cpp ${ROOT}/cli/*.h ${ROOT}/cli/*.cpp)
foreach(source IN LISTS sources)
  string(REGEX MATCH "${area_pattern}" area "${source}")
  string(REPLACE "/" "_" key "${area}")
  if(NOT DEFINED allowed_${key})
    list(APPEND violations "${source}: area ${area} has no rule")
    continue()
  endif()
  set(allowed "${area};${allowed_${key}}")
  file(STRINGS ${ROOT}/${source} includes REGEX "^#include \"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" header "${line}")
    if(NOT header MATCHES "/")
      continue() # a file beside it
    endif()
    string(REGEX MATCH "${area_pattern}/" target "${header}")
    if(NOT target)
      continue() # a test's own header
    endif()
    string(REGEX REPLACE "/$" "" target "${target}")
    if(NOT target IN_LIST allowed)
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
