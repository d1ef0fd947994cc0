#pragma once

#include <memory>

namespace marqen::documents {

class DocumentPrinter;
class DocumentSharer;

// The platform's printer and share sheet, as the document services reach them. Registered once at the root; a
// test puts its own before the root binding runs.
struct DocumentPlatform
{
    std::shared_ptr<DocumentPrinter> printer;
    std::shared_ptr<DocumentSharer> sharer;
};

} // namespace marqen::documents
