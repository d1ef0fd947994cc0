#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

// An .xlsx workbook unzipped and read back from its XML, as a spreadsheet program would read it.
namespace marqen::test {

struct Cell
{
    QString text;
    QString type; // the cell's t attribute: "s" for a shared text
    int style = 0;
};

// One worksheet as rows of cells keyed by column letter.
using Sheet = std::vector<std::map<QString, Cell>>;

struct Workbook
{
    QStringList sheetNames;
    std::vector<Sheet> sheets;
    // Number format of each cell style index.
    std::vector<int> styleNumberFormats;
};

// Reads the workbook's bytes; a member that cannot be unzipped fails the running test.
[[nodiscard]] Workbook readWorkbook(const QByteArray &bytes);

} // namespace marqen::test
