# The invoices' and payments' screens: their view models (QML elements) and their QML.
# C++ files are relative to app/; QML files are absolute (features/<area>/qml/ lands under qml/<area>/).
list(APPEND marqen_screen_sources
  screens/invoices/datepickermodel.cpp screens/invoices/datepickermodel.h
)
list(APPEND marqen_screen_include_dirs ${CMAKE_CURRENT_SOURCE_DIR}/screens/invoices)
list(APPEND marqen_feature_qml
  ${CMAKE_SOURCE_DIR}/features/invoices/qml/DatePickerField.qml
)
