/*
 * Reads an .xlsx back so its contents can be asserted on. readWorkbook writes the bytes to a
 * temporary file and pipes members out through the external unzip tool, then walks each member's
 * XML. Sheet names come from workbook.xml and per-style number format ids from styles.xml's
 * cellXfs. Each sheet is then read from its numbered worksheet file, and shared-string cells are
 * resolved against sharedStrings.xml. Failures are non-fatal expectations, so reading carries on
 * with whatever bytes came out.
 */
#include "support/workbookreader.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace marqen::test {

namespace {

QByteArray unzip(const QString &zip, const QString &member)
{
    QProcess process;
    // -p writes the member to standard output, so nothing is extracted to disk.
    process.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, member});
    EXPECT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0) << member.toStdString();
    return process.readAllStandardOutput();
}

// Every t inside one si is concatenated, so text split into runs comes back whole: runs "Net " and
// "Total" give "Net Total". A string's position in the list is its shared-string index.
QStringList sharedStrings(const QByteArray &xml)
{
    QStringList strings;
    QXmlStreamReader reader(xml);
    QString current;
    bool inItem = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == u"si") {
            inItem = true;
            current.clear();
        } else if (reader.isStartElement() && reader.name() == u"t" && inItem) {
            current += reader.readElementText();
        } else if (reader.isEndElement() && reader.name() == u"si") {
            strings << current;
            inItem = false;
        }
    }
    return strings;
}

} // namespace

Workbook readWorkbook(const QByteArray &bytes)
{
    QTemporaryDir dir;
    const QString zip = dir.filePath(QStringLiteral("book.xlsx"));
    QFile file(zip);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // Closing flushes the bytes to disk before unzip opens the file.
    file.write(bytes);
    file.close();

    Workbook book;
    QXmlStreamReader workbook(unzip(zip, QStringLiteral("xl/workbook.xml")));
    while (!workbook.atEnd())
        if (workbook.readNext() == QXmlStreamReader::StartElement && workbook.name() == u"sheet")
            book.sheetNames << workbook.attributes().value(QStringLiteral("name")).toString();

    QXmlStreamReader styles(unzip(zip, QStringLiteral("xl/styles.xml")));
    bool inCellXfs = false;
    while (!styles.atEnd()) {
        styles.readNext();
        // Only xf elements under cellXfs count, which keeps cellStyleXfs entries out. The first
        // one is style 0, and a missing numFmtId reads as 0.
        if (styles.isStartElement() && styles.name() == u"cellXfs")
            inCellXfs = true;
        else if (styles.isEndElement() && styles.name() == u"cellXfs")
            inCellXfs = false;
        else if (inCellXfs && styles.isStartElement() && styles.name() == u"xf")
            book.styleNumberFormats.push_back(styles.attributes().value(QStringLiteral("numFmtId")).toInt());
    }

    const QStringList strings = sharedStrings(unzip(zip, QStringLiteral("xl/sharedStrings.xml")));
    // Sheet order is taken to match file numbering: s = 0 reads sheet1.xml.
    for (qsizetype s = 0; s < book.sheetNames.size(); ++s) {
        Sheet sheet;
        QXmlStreamReader xml(unzip(zip, QStringLiteral("xl/worksheets/sheet%1.xml").arg(s + 1)));
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"row") {
                // Rows are appended in document order rather than by their r attribute, so skipped
                // row numbers leave no gaps.
                sheet.emplace_back();
            } else if (xml.isStartElement() && xml.name() == u"c") {
                const QString ref = xml.attributes().value(QStringLiteral("r")).toString();
                Cell cell;
                cell.type = xml.attributes().value(QStringLiteral("t")).toString();
                cell.style = xml.attributes().value(QStringLiteral("s")).toInt();
                QString value;
                // This reads up to the cell's closing tag and keeps the last v; a cell without v
                // gets empty text.
                while (!(xml.isEndElement() && xml.name() == u"c") && !xml.atEnd()) {
                    xml.readNext();
                    if (xml.isStartElement() && xml.name() == u"v")
                        value = xml.readElementText();
                }
                // For a shared-string cell, v holds an index: "3" gives strings[3]. An index out
                // of range gives an empty string.
                cell.text = cell.type == u"s" ? strings.value(value.toInt()) : value;
                QString column = ref;
                // Removing the digits leaves the column letters: "B12" becomes "B".
                column.remove(QRegularExpression(QStringLiteral("[0-9]")));
                sheet.back()[column] = cell;
            }
        }
        book.sheets.push_back(std::move(sheet));
    }
    return book;
}

} // namespace marqen::test
