# `make package`: a Debian package of the program, the command-line tool, their libraries, the fonts, the
# icon and the desktop entry. The libraries go to a folder of their own, found through the programs' RPATH.
include(GNUInstallDirs)

# Every shared library of the project (an area's included), as marqen_add_library made them.
get_property(MARQEN_LIBRARIES GLOBAL PROPERTY MARQEN_LIBRARIES)

if(WIN32)
  # The installer folder: programs and libraries side by side, the project's data folder beside them;
  # windeployqt then adds Qt (README, "Windows").
  foreach(target marqen marqen-cli app ${MARQEN_LIBRARIES})
    if(TARGET ${target})
      install(TARGETS ${target} RUNTIME DESTINATION . LIBRARY DESTINATION .)
    endif()
  endforeach()
  install(DIRECTORY DESTINATION data/assets)
  return()
endif()

set(MARQEN_PRIVATE_LIBDIR ${CMAKE_INSTALL_LIBDIR}/marqen)
set(marqen_packaged_programs)
foreach(program marqen marqen-cli)
  if(TARGET ${program})
    list(APPEND marqen_packaged_programs ${program})
  endif()
endforeach()
set(marqen_packaged_libraries)
foreach(library ${MARQEN_LIBRARIES} app)
  if(TARGET ${library})
    list(APPEND marqen_packaged_libraries ${library})
  endif()
endforeach()

# A run path is not inherited: the libraries need their own, pointing at their own folder.
set_target_properties(${marqen_packaged_programs} PROPERTIES INSTALL_RPATH "$ORIGIN/../${MARQEN_PRIVATE_LIBDIR}")
set_target_properties(${marqen_packaged_libraries} PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS ${marqen_packaged_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS ${marqen_packaged_libraries} LIBRARY DESTINATION ${MARQEN_PRIVATE_LIBDIR})
install(FILES ${MARQEN_ASSETS_DIR}/fonts/Cairo.ttf ${MARQEN_ASSETS_DIR}/fonts/Cairo-Bold.ttf
        DESTINATION ${CMAKE_INSTALL_DATADIR}/fonts/truetype/marqen)
install(FILES ${CMAKE_SOURCE_DIR}/assets/images/logo.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/512x512/apps RENAME marqen.png)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/linux/marqen.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME marqen)
set(CPACK_PACKAGE_VENDOR Marqen)
set(CPACK_PACKAGE_CONTACT "Marqen <dev@marqen.local>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Customer accounts for shops selling for cash, on credit and in installments")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The linked libraries' packages come from dpkg-shlibdeps; the QML modules are loaded at run time, so named.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/lib)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-layouts, qml6-module-qtquick-window, qml6-module-qtquick-templates, qml6-module-qtqml-workerscript, qml6-module-qtquick-dialogs, qml6-module-qt-labs-folderlistmodel, qml6-module-qtqml, qml6-module-qtqml-models, qt6-qpa-plugins")
set(CPACK_STRIP_FILES ON)
include(CPack)

# Sanitized builds link the sanitizer runtimes and are no release.
if(NOT MARQEN_SANITIZE AND TARGET marqen AND TARGET marqen-cli)
  add_test(NAME package.deb COMMAND ${CMAKE_SOURCE_DIR}/packaging/linux/check-deb ${CMAKE_BINARY_DIR})
  set_tests_properties(package.deb PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600 LABELS package)
endif()
