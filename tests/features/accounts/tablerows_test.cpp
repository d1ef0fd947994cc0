// A screen table's rows as a list model: one role holding the row's cells, resets only on a real change.
#include "features/accounts/tablerows.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace marqen::test {
namespace {

using app::TableRows;

// Builds a two-cell row: a person cell whose customer id is the name plus "-id", so Mona gets
// Mona-id, and a bold text cell holding the amount.
TableRows::Row row(const QString &name, const QString &amount)
{
    return {TableRows::person(name, name + QStringLiteral("-id")), TableRows::text(amount, true)};
}

TEST(TableRowsTest, OneRoleNamedCellsHoldsTheRow)
{
    TableRows model;
    model.setRows({row(QStringLiteral("Ali"), QStringLiteral("10.00 ج.م")), row(QStringLiteral("Mona"), QStringLiteral("—"))});
    // Exactly one role is exposed, named cells, so a view reads a whole row through that name and
    // never through a display role.
    EXPECT_EQ(model.roleNames(), (QHash<int, QByteArray>{{TableRows::CellsRole, "cells"}}));
    ASSERT_EQ(model.rowCount(), 2);
    // Index 1 is Mona's row; its cells come back as a list of maps, one per cell, in the order the
    // row was built.
    const QVariantList second = model.data(model.index(1), TableRows::CellsRole).toList();
    ASSERT_EQ(second.size(), 2);
    EXPECT_EQ(second[0].toMap().value(QStringLiteral("person")).toString(), QStringLiteral("Mona"));
    EXPECT_EQ(second[0].toMap().value(QStringLiteral("customerId")).toString(), QStringLiteral("Mona-id"));
    EXPECT_EQ(second[1].toMap().value(QStringLiteral("text")).toString(), QStringLiteral("—"));
    EXPECT_TRUE(second[1].toMap().value(QStringLiteral("bold")).toBool());
    // Another role, a row past the end and a child index have nothing.
    EXPECT_FALSE(model.data(model.index(0), Qt::DisplayRole).isValid());
    EXPECT_FALSE(model.data(model.index(2), TableRows::CellsRole).isValid());
    // A valid parent index yields zero rows, which keeps the model a flat list.
    EXPECT_EQ(model.rowCount(model.index(0)), 0);
}

TEST(TableRowsTest, SignalsOnlyWhatChanged)
{
    struct Case
    {
        const char *name;
        QList<TableRows::Row> before;
        QList<TableRows::Row> after;
        int resets;
        int countChanges;
    };
    const TableRows::Row ali = row(QStringLiteral("Ali"), QStringLiteral("10.00"));
    const TableRows::Row mona = row(QStringLiteral("Mona"), QStringLiteral("5.00"));
    // Each case gives the expected resets and countChanged emissions. A longer or emptied list
    // changes the count (1 to 2, or 2 to 0) and resets once. A changed cell or a reorder keeps the
    // count but still resets. Identical rows emit nothing.
    const std::vector<Case> cases{
        {"the same rows", {ali, mona}, {ali, mona}, 0, 0},
        {"a cell changes", {ali}, {row(QStringLiteral("Ali"), QStringLiteral("12.00"))}, 1, 0},
        {"a row more", {ali}, {ali, mona}, 1, 1},
        {"emptied", {ali, mona}, {}, 1, 1},
        {"reordered", {ali, mona}, {mona, ali}, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TableRows model;
        model.setRows(c.before);
        // The spies are attached after the first setRows, so they count only what the second call
        // emits.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy counts(&model, &TableRows::countChanged);
        model.setRows(c.after);
        EXPECT_EQ(resets.count(), c.resets);
        EXPECT_EQ(counts.count(), c.countChanges);
        EXPECT_EQ(model.count(), c.after.size());
        // Whatever was emitted, the stored rows end up equal to the new ones.
        EXPECT_EQ(model.rows(), c.after);
    }
}

TEST(TableRowsTest, TextCellsCarryOnlyWhatIsSet)
{
    struct Case
    {
        const char *name;
        QVariantMap cell;
        QVariantMap expected;
    };
    const std::vector<Case> cases{
        {"plain", TableRows::text(QStringLiteral("x")), {{QStringLiteral("text"), QStringLiteral("x")}}},
        {"bold", TableRows::text(QStringLiteral("x"), true),
         {{QStringLiteral("text"), QStringLiteral("x")}, {QStringLiteral("bold"), true}}},
        {"toned", TableRows::text(QStringLiteral("x"), false, QStringLiteral("overdue")),
         {{QStringLiteral("text"), QStringLiteral("x")}, {QStringLiteral("tone"), QStringLiteral("overdue")}}},
        {"person", TableRows::person(QStringLiteral("Ali"), QStringLiteral("c-1")),
         {{QStringLiteral("person"), QStringLiteral("Ali")}, {QStringLiteral("customerId"), QStringLiteral("c-1")}}},
    };
    // Maps compare by keys and values, so a cell holding an unset flag such as bold false or an
    // empty tone would fail the comparison. Each builder adds a key only for what was passed to
    // it.
    for (const Case &c : cases)
        EXPECT_EQ(c.cell, c.expected) << c.name;
}

} // namespace
} // namespace marqen::test
