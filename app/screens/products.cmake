# The products' and categories' screens and the customer statement: their view models and their QML.
# C++ files are relative to app/; QML files are absolute (features/<area>/qml/ lands under qml/<area>/).
list(APPEND marqen_screen_sources
  screens/products/categorydialogmodel.cpp screens/products/categorydialogmodel.h
  screens/products/productformrules.cpp screens/products/productformrules.h
  screens/products/productformsession.cpp screens/products/productformsession.h
  screens/products/productssession.cpp screens/products/productssession.h
  screens/products/producttexts.cpp screens/products/producttexts.h
  screens/products/statementmodel.cpp screens/products/statementmodel.h
  screens/products/statementperiod.cpp screens/products/statementperiod.h
  screens/products/statementtable.cpp screens/products/statementtable.h)
list(APPEND marqen_screen_include_dirs ${CMAKE_CURRENT_SOURCE_DIR}/screens/products)
list(APPEND marqen_feature_qml
  ${CMAKE_SOURCE_DIR}/features/products/qml/ArchiveConfirmDialog.qml
  ${CMAKE_SOURCE_DIR}/features/products/qml/CategoriesPage.qml
  ${CMAKE_SOURCE_DIR}/features/products/qml/CategoryDialog.qml
  ${CMAKE_SOURCE_DIR}/features/products/qml/ProductFormPage.qml
  ${CMAKE_SOURCE_DIR}/features/products/qml/ProductsView.qml
  ${CMAKE_SOURCE_DIR}/features/customers/qml/CustomerStatementView.qml)
