#pragma once

#include <QSizeF>
#include <QString>

namespace marqen::documents {

class PrintError;

// What the screens and the print dialog say about printing, in Arabic or English.
namespace PrintWords {

// "تعذرت الطباعة على «الطابعة»: السبب"
[[nodiscard]] QString failed(const PrintError &error, bool arabic);
// "أُرسل المستند إلى «الطابعة»"
[[nodiscard]] QString sent(const QString &printerName, bool arabic);
// Said in the dialog when the stored printer is no longer installed.
[[nodiscard]] QString unavailable(const QString &printerId, bool arabic);
// The paper a document was built for: "58 مم" / "80 مم" rolls, "A4", else "W × H مم".
[[nodiscard]] QString paper(QSizeF millimetres, bool arabic);

} // namespace PrintWords

} // namespace marqen::documents
