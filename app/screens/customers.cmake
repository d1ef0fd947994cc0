# The home overview and the customers' screens: their view models (QML elements) and their QML.
# C++ files are relative to app/; QML files are absolute (features/<area>/qml/ lands under qml/<area>/).
list(APPEND marqen_screen_sources
  screens/customers/accountdatasession.cpp screens/customers/accountdatasession.h
  screens/customers/accountpagemodel.cpp screens/customers/accountpagemodel.h
  screens/customers/customerdetailmodel.cpp screens/customers/customerdetailmodel.h
  screens/customers/customerdetailrules.cpp screens/customers/customerdetailrules.h
  screens/customers/customerformmodel.cpp screens/customers/customerformmodel.h
  screens/customers/customerlistrules.cpp screens/customers/customerlistrules.h
  screens/customers/customermatcher.cpp screens/customers/customermatcher.h
  screens/customers/customerslistmodel.cpp screens/customers/customerslistmodel.h
  screens/customers/customersuggestionmodel.cpp screens/customers/customersuggestionmodel.h
  screens/customers/customertexts.cpp screens/customers/customertexts.h
  screens/customers/homeoverviewmodel.cpp screens/customers/homeoverviewmodel.h
  screens/customers/homeoverviewrules.cpp screens/customers/homeoverviewrules.h
  screens/customers/accountsnapshot.h
)
list(APPEND marqen_screen_include_dirs ${CMAKE_CURRENT_SOURCE_DIR}/screens/customers)
list(APPEND marqen_feature_qml
  ${CMAKE_SOURCE_DIR}/features/customers/qml/AccountCell.qml
  ${CMAKE_SOURCE_DIR}/features/customers/qml/AccountDataBuilder.qml
  ${CMAKE_SOURCE_DIR}/features/customers/qml/BalanceCorrectionDialog.qml
  ${CMAKE_SOURCE_DIR}/features/customers/qml/ChoiceBox.qml
  ${CMAKE_SOURCE_DIR}/features/customers/qml/CollectionChart.qml
  ${CMAKE_SOURCE_DIR}/features/customers/qml/CustomerDetailView.qml
  ${CMAKE_SOURCE_DIR}/features/customers/qml/CustomerFormView.qml
  ${CMAKE_SOURCE_DIR}/features/customers/qml/CustomerMenu.qml
  ${CMAKE_SOURCE_DIR}/features/customers/qml/CustomerSearchField.qml
  ${CMAKE_SOURCE_DIR}/features/customers/qml/CustomersListView.qml
  ${CMAKE_SOURCE_DIR}/features/customers/qml/HomeOverviewView.qml
  ${CMAKE_SOURCE_DIR}/features/customers/qml/SearchTextField.qml
  ${CMAKE_SOURCE_DIR}/features/customers/qml/SegmentedSelector.qml
)
