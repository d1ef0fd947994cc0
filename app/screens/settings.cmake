# The settings screen and the sync conflicts page: their view models and their QML.
# C++ files are relative to app/; QML files are absolute (features/<area>/qml/ lands under qml/<area>/).
list(APPEND marqen_screen_sources
  screens/settings/conflictcards.cpp screens/settings/conflictcards.h
  screens/settings/conflictssession.cpp screens/settings/conflictssession.h
  screens/settings/settingslayout.cpp screens/settings/settingslayout.h
  screens/settings/settingssession.cpp screens/settings/settingssession.h
  screens/settings/settingstexts.cpp screens/settings/settingstexts.h
  screens/settings/syncpanelstate.cpp screens/settings/syncpanelstate.h)
list(APPEND marqen_screen_include_dirs ${CMAKE_CURRENT_SOURCE_DIR}/screens/settings)
list(APPEND marqen_feature_qml
  ${CMAKE_SOURCE_DIR}/features/settings/qml/ConflictsPage.qml
  ${CMAKE_SOURCE_DIR}/features/settings/qml/SettingRow.qml
  ${CMAKE_SOURCE_DIR}/features/settings/qml/SettingsSegments.qml
  ${CMAKE_SOURCE_DIR}/features/settings/qml/SettingsView.qml)
