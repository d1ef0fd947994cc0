/*
 * Writes PDF bytes to a temporary file, runs a poppler-utils tool on it and parses the tool's text
 * output into page counts, sizes, fonts, images and positioned words. Every reader goes through
 * runTool, which puts the file's path in place of {pdf} in the arguments and records failures
 * through gtest rather than stopping the test. Extracted text passes through plain, so Arabic
 * compares as the letters that were written.
 */
#include "support/pdftestsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace marqen::test::pdf {

namespace {

// The text as it was written: shaped Arabic glyphs come back as presentation forms, which compatibility
// normalisation turns into letters again; pdftotext's direction marks are dropped.
QString plain(const QString &text)
{
    QString out = text.normalized(QString::NormalizationForm_KC);
    out.removeIf([](QChar c) {
        // Removed: the U+202A–U+202E embeddings and overrides, the U+2066–U+2069 isolates, and the
        // marks U+200E and U+200F.
        const char16_t u = c.unicode();
        return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0x200E || u == 0x200F;
    });
    return out;
}

} // namespace

QString runTool(const QString &tool, QStringList arguments, const QByteArray &pdf)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("document.pdf"));
    QFile file(path);
    // EXPECT rather than ASSERT, because a fatal gtest assertion cannot be used in a function that
    // returns a value; the tool still runs and its output is returned.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pdf);
    file.close();
    // MARQEN_TEST_DOCUMENTS=<folder> keeps every document read back, to look at the pages.
    if (const QString keep = qEnvironmentVariable("MARQEN_TEST_DOCUMENTS"); !keep.isEmpty()) {
        // Parameterised test names contain '/', which is replaced so the name can be a file name;
        // the hex hash of the bytes keeps several documents of one test apart.
        const QString name = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name())
                                 .replace(QLatin1Char('/'), QLatin1Char('_'));
        QFile::copy(path, QDir(keep).filePath(QStringLiteral("%1-%2.pdf").arg(name).arg(qHash(pdf), 0, 16)));
    }
    for (QString &argument : arguments)
        argument.replace(QStringLiteral("{pdf}"), path);
    QProcess process;
    process.start(tool, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << tool.toStdString();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << tool.toStdString() << ": " << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

Info info(const QByteArray &pdf)
{
    const QString out = runTool(QStringLiteral("pdfinfo"), {QStringLiteral("{pdf}")}, pdf);
    Info result;
    // Both patterns are anchored per line; for example, "Page size: 595.276 x 841.89 pts (A4)"
    // gives 595.276 × 841.89. A field that is not found stays 0 or an empty size.
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption);
    static const QRegularExpression size(QStringLiteral("^Page size:\\s+([0-9.]+) x ([0-9.]+) pts"),
                                         QRegularExpression::MultilineOption);
    if (const auto m = pages.match(out); m.hasMatch())
        result.pages = m.captured(1).toInt();
    if (const auto m = size.match(out); m.hasMatch())
        result.pageSize = QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
    return result;
}

QString text(const QByteArray &pdf, int page)
{
    QStringList arguments{QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    // Setting -f and -l to the same number limits the output to that page; the trailing "-" sends
    // the text to stdout.
    if (page > 0)
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    arguments << QStringLiteral("{pdf}") << QStringLiteral("-");
    return plain(runTool(QStringLiteral("pdftotext"), arguments, pdf));
}

std::vector<std::pair<QString, bool>> fonts(const QByteArray &pdf)
{
    const QStringList lines =
        runTool(QStringLiteral("pdffonts"), {QStringLiteral("{pdf}")}, pdf).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    std::vector<std::pair<QString, bool>> result;
    // name type encoding emb sub uni object ID; the first two lines are the table's head.
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QStringList columns = lines[i].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (columns.size() < 7)
            continue;
        // The type column may itself contain spaces, so emb is counted from the end: in "F1 CID
        // TrueType Identity-H yes no yes 12 0" the fifth field from the end is yes.
        result.emplace_back(columns.first(), columns.at(columns.size() - 5) == u"yes");
    }
    return result;
}

std::pair<int, QSize> images(const QByteArray &pdf)
{
    const QStringList lines = runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), QStringLiteral("{pdf}")}, pdf)
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    int count = 0;
    QSize first;
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QStringList columns = lines[i].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // columns[2] is pdfimages' type column; [3] and [4] are the width and height in pixels.
        if (columns.size() < 5 || columns[2] != u"image") // smasks belong to their image
            continue;
        if (count++ == 0)
            first = QSize(columns[3].toInt(), columns[4].toInt());
    }
    return {count, first};
}

std::vector<Word> words(const QByteArray &pdf)
{
    const QString html = runTool(QStringLiteral("pdftotext"),
                                 {QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                  QStringLiteral("{pdf}"), QStringLiteral("-")},
                                 pdf);
    std::vector<Word> result;
    QXmlStreamReader xml(html);
    int page = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"page") {
            // Pages are counted from the page elements in document order, so the first page's
            // words get 1.
            ++page;
        } else if (xml.name() == u"word") {
            Word word;
            word.xMin = xml.attributes().value(QStringLiteral("xMin")).toDouble();
            word.yMin = xml.attributes().value(QStringLiteral("yMin")).toDouble();
            word.page = page;
            // readElementText consumes the word element up to its end tag.
            word.text = plain(xml.readElementText());
            result.push_back(word);
        }
    }
    return result;
}

QString squeezed(const QString &text)
{
    // For example, "a b\nc" becomes "abc".
    QString out;
    for (QChar c : text)
        if (!c.isSpace())
            out.append(c);
    return out;
}

} // namespace marqen::test::pdf
