# Collecting: today's list, reminders, aging and collections by month. The view models live with their area in
# features/collections/ and are built into the program's QML module; paths are absolute.
list(APPEND marqen_screen_sources
  ${CMAKE_SOURCE_DIR}/features/collections/agingmodel.cpp ${CMAKE_SOURCE_DIR}/features/collections/agingmodel.h
  ${CMAKE_SOURCE_DIR}/features/collections/collectionspagemodel.cpp
  ${CMAKE_SOURCE_DIR}/features/collections/collectionspagemodel.h
  ${CMAKE_SOURCE_DIR}/features/collections/customercollectionmodel.cpp
  ${CMAKE_SOURCE_DIR}/features/collections/customercollectionmodel.h
  ${CMAKE_SOURCE_DIR}/features/collections/monthlycollectionsmodel.cpp
  ${CMAKE_SOURCE_DIR}/features/collections/monthlycollectionsmodel.h
  ${CMAKE_SOURCE_DIR}/features/collections/todaycollectionsmodel.cpp
  ${CMAKE_SOURCE_DIR}/features/collections/todaycollectionsmodel.h
)
list(APPEND marqen_screen_include_dirs ${CMAKE_SOURCE_DIR}/features/collections)
list(APPEND marqen_feature_qml
  ${CMAKE_SOURCE_DIR}/features/collections/qml/AgingView.qml
  ${CMAKE_SOURCE_DIR}/features/collections/qml/CustomerCollectionPanel.qml
  ${CMAKE_SOURCE_DIR}/features/collections/qml/MonthlyCollectionsPanel.qml
  ${CMAKE_SOURCE_DIR}/features/collections/qml/ReminderDialog.qml
  ${CMAKE_SOURCE_DIR}/features/collections/qml/ReminderTemplatePanel.qml
  ${CMAKE_SOURCE_DIR}/features/collections/qml/SaleWarning.qml
  ${CMAKE_SOURCE_DIR}/features/collections/qml/TodayCollectionsView.qml
)
