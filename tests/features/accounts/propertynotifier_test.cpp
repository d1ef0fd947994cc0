/*
 * Checks that a QObject holding a PropertyNotifier emits a property's NOTIFY signal only when that
 * property's value differs from what it was at the previous notify. TwoFigures sets both figures
 * together and then notifies once, as a page recomputing everything would. Spies count
 * countChanged and rowsChanged across a sequence of recomputes.
 */
#include "features/accounts/propertynotifier.h"

#include <QSignalSpy>
#include <QVariantList>

#include <gtest/gtest.h>

namespace marqen::test {

// A page that recomputes all it shows at once, as the view models do.
class TwoFigures : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(QString title READ title CONSTANT)

public:
    int count() const { return m_count; }
    QVariantList rows() const { return m_rows; }
    QString title() const { return QStringLiteral("t"); }

    void recompute(int count, QVariantList rows)
    {
        m_count = count;
        m_rows = std::move(rows);
        // Both fields must be set before this call, since the spies see only the values present
        // when notify runs.
        notifier.notify();
    }

    // Takes the page by reference, so it must not outlive the page it reports on.
    app::PropertyNotifier notifier{*this};

signals:
    void countChanged();
    void rowsChanged();

private:
    int m_count = 0;
    QVariantList m_rows;
};

namespace {

TEST(PropertyNotifier, SignalsOnlyThePropertiesWhoseValueChanged)
{
    TwoFigures page;
    QSignalSpy count(&page, &TwoFigures::countChanged);
    QSignalSpy rows(&page, &TwoFigures::rowsChanged);
    const QVariantList someRows{QVariantMap{{QStringLiteral("name"), QStringLiteral("أحمد")}}};

    page.recompute(0, {}); // the first time every property signals
    EXPECT_EQ(count.size(), 1);
    EXPECT_EQ(rows.size(), 1);

    page.recompute(0, {});
    EXPECT_EQ(count.size(), 1);
    EXPECT_EQ(rows.size(), 1);

    // Only count differs, going from 0 to 3, so countChanged reaches 2 while rowsChanged stays at
    // 1.
    page.recompute(3, {});
    EXPECT_EQ(count.size(), 2);
    EXPECT_EQ(rows.size(), 1);

    page.recompute(3, someRows);
    EXPECT_EQ(count.size(), 2);
    EXPECT_EQ(rows.size(), 2);

    // Equal lists made anew are no change.
    page.recompute(3, QVariantList{QVariantMap{{QStringLiteral("name"), QStringLiteral("أحمد")}}});
    EXPECT_EQ(rows.size(), 2);
}

} // namespace
} // namespace marqen::test

#include "propertynotifier_test.moc"
