# The invoices' and payments' screens: their view models (QML elements) and their QML.
# C++ files are relative to app/; QML files are absolute (features/<area>/qml/ lands under qml/<area>/).
list(APPEND marqen_screen_sources
  screens/invoices/datepickermodel.cpp screens/invoices/datepickermodel.h
  screens/invoices/invoicedetailmodel.cpp screens/invoices/invoicedetailmodel.h
  screens/invoices/invoicedocuments.cpp screens/invoices/invoicedocuments.h
  screens/invoices/invoiceformsession.cpp screens/invoices/invoiceformsession.h
  screens/invoices/invoicelistrules.cpp screens/invoices/invoicelistrules.h
  screens/invoices/invoicespagemodel.cpp screens/invoices/invoicespagemodel.h
  screens/invoices/invoicetexts.cpp screens/invoices/invoicetexts.h
  screens/invoices/paymentformsession.cpp screens/invoices/paymentformsession.h
  screens/invoices/paymentspagemodel.cpp screens/invoices/paymentspagemodel.h
  screens/invoices/pdfpreviewitem.cpp screens/invoices/pdfpreviewitem.h
)
list(APPEND marqen_screen_include_dirs ${CMAKE_CURRENT_SOURCE_DIR}/screens/invoices)
list(APPEND marqen_feature_qml
  ${CMAKE_SOURCE_DIR}/features/invoices/qml/AllInvoicesView.qml
  ${CMAKE_SOURCE_DIR}/features/invoices/qml/DatePickerField.qml
  ${CMAKE_SOURCE_DIR}/features/invoices/qml/FormComboBox.qml
  ${CMAKE_SOURCE_DIR}/features/invoices/qml/FormTextField.qml
  ${CMAKE_SOURCE_DIR}/features/invoices/qml/FormTotalBox.qml
  ${CMAKE_SOURCE_DIR}/features/invoices/qml/InvoiceDetailView.qml
  ${CMAKE_SOURCE_DIR}/features/invoices/qml/InvoiceFormView.qml
  ${CMAKE_SOURCE_DIR}/features/invoices/qml/InvoiceMenu.qml
  ${CMAKE_SOURCE_DIR}/features/invoices/qml/LineEditor.qml
  ${CMAKE_SOURCE_DIR}/features/invoices/qml/PdfPreviewDialog.qml
  ${CMAKE_SOURCE_DIR}/features/invoices/qml/ReturnInvoiceDialog.qml
  ${CMAKE_SOURCE_DIR}/features/invoices/qml/ToneColors.qml
  ${CMAKE_SOURCE_DIR}/features/invoices/qml/VoidInvoiceDialog.qml
  ${CMAKE_SOURCE_DIR}/features/payments/qml/AllPaymentsView.qml
  ${CMAKE_SOURCE_DIR}/features/payments/qml/PaymentFormView.qml
)

# The PDF preview draws pages with Poppler (Debian's libpoppler-qt6-dev, installed by scripts/bootstrap).
find_package(PkgConfig REQUIRED)
pkg_check_modules(MARQEN_SCREENS_POPPLER REQUIRED IMPORTED_TARGET poppler-qt6)
target_link_libraries(app PRIVATE PkgConfig::MARQEN_SCREENS_POPPLER)
