#pragma once

#include <QByteArray>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <vector>

// Reading produced documents back with poppler-utils, as a reader of the file would.
namespace marqen::test::pdf {

struct Info
{
    int pages = 0;
    QSizeF pageSize; // points, of the first page
};

// Runs a tool on the bytes (written to a temporary file) and returns its standard output; fails the test when
// the tool does not run or exits with an error.
QString runTool(const QString &tool, QStringList arguments, const QByteArray &pdf);

Info info(const QByteArray &pdf);
// The text of one page (1-based), or of all pages when page is 0, in reading order.
QString text(const QByteArray &pdf, int page = 0);
// Fonts used, as pdffonts lists them: name and whether it is embedded.
std::vector<std::pair<QString, bool>> fonts(const QByteArray &pdf);
// Number of images placed on the pages, and the pixel size of the first.
std::pair<int, QSize> images(const QByteArray &pdf);

struct Word
{
    QString text;
    double xMin = 0;
    double yMin = 0;
    int page = 0;
};
// Every word with its position (pdftotext -bbox).
std::vector<Word> words(const QByteArray &pdf);

// Text with all white space removed, for comparing texts whose line breaks depend on the layout.
QString squeezed(const QString &text);

} // namespace marqen::test::pdf
