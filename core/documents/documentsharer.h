#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

namespace marqen::documents {

// The platform's share function for finished documents. Tests capture what would have been shared.
class DocumentSharer
{
public:
    virtual ~DocumentSharer() = default;

    // Hands the bytes over as one file; finishes when the user is done with the share sheet (or dialog).
    virtual QCoro::Task<> share(QByteArray bytes, QString fileName, QString mimeType, QString subject) = 0;
};

} // namespace marqen::documents
