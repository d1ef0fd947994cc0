/*
 * Opens the program's QML screens in a real window over a fresh ledger and checks what the user
 * would see: the greeting as the language changes, the not-found detail page, paging and archiving
 * in the wide list, the customers tab of the home shell, state kept across tab switches, the sort
 * box in both languages, the narrow list's batches, and the customer chooser. Customers are
 * written through the repository, and the screens pick them up from the live ledger. The checks
 * find items by objectName through shown(), which waits for them to appear, and they drive the
 * list objects through their properties and invokable methods.
 */
#include "app/approot.h"
#include "core/ledger/databaseservice.h"
#include "core/settings/localeservice.h"
#include "features/customers/customerrepository.h"
#include "startup/serviceregistry.h"
#include "support/authfixture.h"
#include "support/authtestbackend.h"
#include "support/testsupport.h"
#include "support/windowfixture.h"

#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

#include <memory>

namespace marqen::test {
namespace {

// The customers' pages in the program's window over a fresh ledger, nobody signed in, the guard off.
class CustomerScreensTest : public WindowFixture
{
protected:
    void open(const QString &route, const QVariantMap &args, QSize size)
    {
        // The fourth argument is passed as false to every screen opened by these tests.
        WindowFixture::open(route, args, size, false);
    }

    // Waits up to 10000 for an item with this objectName to be shown. A null return means it never
    // appeared.
    QQuickItem *shown(const QString &name) { return WindowFixture::shown(name, 10000); }

    QString addCustomer(const QString &name)
    {
        customers::CustomerRepository repository(m_app->registry().get<ledger::DatabaseService>());
        return run(repository.create(name, std::nullopt, std::nullopt));
    }
};

// The narrow overview greets in the language shown, and follows a change of language without being made again.
TEST_F(CustomerScreensTest, TheGreetingFollowsTheLanguage)
{
    open(QStringLiteral("/home"), {}, QSize(390, 844));
    QQuickItem *greeting = shown(QStringLiteral("homeGreeting"));
    ASSERT_NE(greeting, nullptr);
    EXPECT_EQ(greeting->property("text").toString(), QStringLiteral("أهلًا بيك"));
    m_app->registry().get<settings::LocaleService>().setEnglish();
    EXPECT_TRUE(waitUntil([&] { return greeting->property("text").toString() == QStringLiteral("Welcome"); }))
        << greeting->property("text").toString().toStdString();
    m_app->registry().get<settings::LocaleService>().setArabic();
    EXPECT_TRUE(waitUntil([&] { return greeting->property("text").toString() == QStringLiteral("أهلًا بيك"); }));
}

TEST_F(CustomerScreensTest, AnUnknownCustomerShowsOnlyTheNotFoundText)
{
    open(QStringLiteral("/customers/detail"), {{QStringLiteral("id"), QStringLiteral("no-such-id")}}, QSize(1280, 800));
    QQuickItem *text = shown(QStringLiteral("customerNotFound"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->property("text").toString(), QStringLiteral("العميل غير موجود"));
    // Only the not-found text is shown, so the record-payment action must be absent from the whole
    // window.
    EXPECT_EQ(find(m_window->contentItem(), QStringLiteral("detailRecordPayment")), nullptr);
}

TEST_F(CustomerScreensTest, TheWideListPagesBySevenAndArchivingRemovesTheCustomer)
{
    QString first;
    for (int i = 0; i < 15; ++i) {
        // Zero-padded names, such as Customer 00, make the name order match the numbering whatever
        // the sort.
        const QString id = addCustomer(QStringLiteral("Customer %1").arg(i, 2, 10, QLatin1Char('0')));
        if (i == 0)
            first = id;
    }
    open(QStringLiteral("/customers"), {}, QSize(1280, 800));
    QQuickItem *view = shown(QStringLiteral("customersListView"));
    ASSERT_NE(view, nullptr);
    QQuickItem *pagerText = shown(QStringLiteral("customersPagerText"));
    ASSERT_NE(pagerText, nullptr);
    EXPECT_TRUE(waitUntil([&] { return pagerText->property("text").toString() == QStringLiteral("عرض 1 – 7 من 15 عميل"); }))
        << pagerText->property("text").toString().toStdString();

    auto *list = view->property("list").value<QObject *>();
    ASSERT_NE(list, nullptr);
    // Page 2 is the third page. With 15 customers it holds one row, and the next button is then
    // disabled.
    list->setProperty("page", 2);
    EXPECT_TRUE(waitUntil([&] { return pagerText->property("text").toString() == QStringLiteral("عرض 15 – 15 من 15 عميل"); }));
    QQuickItem *next = shown(QStringLiteral("nextPage"));
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(next->isEnabled());

    QMetaObject::invokeMethod(list, "deleteCustomer", Q_ARG(QString, first));
    // The archive is asynchronous, so the count is awaited for up to 10000 before the pager text
    // is checked.
    EXPECT_TRUE(waitUntil([&] { return list->property("matchingCount").toInt() == 14; }, 10000));
    // The stored page is past the end now: the last page is shown.
    EXPECT_TRUE(waitUntil([&] { return pagerText->property("text").toString() == QStringLiteral("عرض 8 – 14 من 14 عميل"); }));
}

// The customers tab of the home shell archives as the customers route does: the shell registers the same
// repository for its tabs.
TEST_F(CustomerScreensTest, ArchivingFromTheHomeShellsCustomersTabRemovesTheCustomer)
{
    const QString gone = addCustomer(QStringLiteral("Archived"));
    addCustomer(QStringLiteral("Kept"));
    // tab 1 opens the home shell on its customers tab.
    open(QStringLiteral("/home"), {{QStringLiteral("tab"), 1}}, QSize(1280, 800));
    QQuickItem *view = shown(QStringLiteral("customersListView"));
    ASSERT_NE(view, nullptr);
    auto *list = view->property("list").value<QObject *>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(waitUntil([&] { return list->property("matchingCount").toInt() == 2; }));

    QMetaObject::invokeMethod(list, "deleteCustomer", Q_ARG(QString, gone));
    // The list follows the ledger: the count drops only once the archive is written.
    EXPECT_TRUE(waitUntil([&] { return list->property("matchingCount").toInt() == 1; }));
}

// A tab's body is made anew on every switch; what the owner set on the list and the overview is kept by the shell.
TEST_F(CustomerScreensTest, TheListAndOverviewKeepTheirStateAcrossTabSwitches)
{
    for (int i = 0; i < 9; ++i)
        addCustomer(QStringLiteral("Kept %1").arg(i));
    open(QStringLiteral("/customers"), {}, QSize(1280, 800));
    QQuickItem *view = shown(QStringLiteral("customersListView"));
    ASSERT_NE(view, nullptr);
    auto *shell = m_window->findChild<QObject *>(QStringLiteral("homeShell"));
    ASSERT_NE(shell, nullptr);
    auto *list = view->property("list").value<QObject *>();
    ASSERT_NE(list, nullptr);
    // Each value is set away from what the list shows after the nine inserts, so that keeping it
    // is visible. For example, page 1 exists because nine rows need two pages of seven.
    list->setProperty("searchText", QStringLiteral("Kept"));
    list->setProperty("statusFilter", 2);
    list->setProperty("newestFirst", false);
    list->setProperty("page", 1);

    QMetaObject::invokeMethod(shell, "selectTab", Q_ARG(int, 0));
    QQuickItem *home = shown(QStringLiteral("homeOverviewView"));
    ASSERT_NE(home, nullptr);
    auto *overview = home->property("overview").value<QObject *>();
    ASSERT_NE(overview, nullptr);
    overview->setProperty("activityFilter", 2);
    overview->setProperty("chartDays", 14);
    overview->setProperty("searchText", QStringLiteral("Kept 3"));

    QMetaObject::invokeMethod(shell, "selectTab", Q_ARG(int, 1));
    // The body was made anew, so the view and its list are looked up again instead of reusing the
    // old pointers.
    view = shown(QStringLiteral("customersListView"));
    ASSERT_NE(view, nullptr);
    list = view->property("list").value<QObject *>();
    EXPECT_EQ(list->property("searchText").toString(), QStringLiteral("Kept"));
    EXPECT_EQ(list->property("statusFilter").toInt(), 2);
    EXPECT_FALSE(list->property("newestFirst").toBool());
    EXPECT_EQ(list->property("page").toInt(), 1);

    QMetaObject::invokeMethod(shell, "selectTab", Q_ARG(int, 0));
    home = shown(QStringLiteral("homeOverviewView"));
    ASSERT_NE(home, nullptr);
    overview = home->property("overview").value<QObject *>();
    EXPECT_EQ(overview->property("activityFilter").toInt(), 2);
    EXPECT_EQ(overview->property("chartDays").toInt(), 14);
    EXPECT_EQ(overview->property("searchText").toString(), QStringLiteral("Kept 3"));
}

struct SortBoxCase
{
    const char *name;
    bool arabic;
};

void PrintTo(const SortBoxCase &c, std::ostream *os)
{
    *os << c.name;
}

class SortBoxTest : public CustomerScreensTest, public ::testing::WithParamInterface<SortBoxCase>
{};

// The sort drop-down of the wide list shows its whole choice in either language.
TEST_P(SortBoxTest, TheSortDropDownShowsItsWholeChoice)
{
    auto &locale = m_app->registry().get<settings::LocaleService>();
    // The language is set before the screen opens, so the drop-down is laid out in it from the
    // start.
    GetParam().arabic ? locale.setArabic() : locale.setEnglish();
    addCustomer(QStringLiteral("Customer"));
    open(QStringLiteral("/customers"), {}, QSize(1280, 800));
    QQuickItem *sort = shown(QStringLiteral("customersSort"));
    ASSERT_NE(sort, nullptr);
    auto *text = sort->property("contentItem").value<QQuickItem *>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->property("text").toString(), GetParam().arabic ? QStringLiteral("الأحدث") : QStringLiteral("Newest"));
    // A truncated text would mean the box is too narrow for its choice in that language. The text
    // is printed on failure.
    EXPECT_FALSE(text->property("truncated").toBool()) << text->property("text").toString().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, SortBoxTest,
                         ::testing::Values(SortBoxCase{"Arabic", true}, SortBoxCase{"English", false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(CustomerScreensTest, TheNarrowListShowsBatchesOfSix)
{
    for (int i = 0; i < 8; ++i)
        addCustomer(QStringLiteral("Narrow %1").arg(i));
    open(QStringLiteral("/customers"), {}, QSize(390, 844));
    QQuickItem *view = shown(QStringLiteral("customersListView"));
    ASSERT_NE(view, nullptr);
    auto *list = view->property("list").value<QObject *>();
    ASSERT_NE(list, nullptr);
    // At 390 wide the list shows cards in batches of six, and loadMore adds the remaining two of
    // the eight.
    EXPECT_TRUE(waitUntil([&] { return list->property("cards").toList().size() == 6; }));
    QMetaObject::invokeMethod(list, "loadMore");
    EXPECT_TRUE(waitUntil([&] { return list->property("cards").toList().size() == 8; }));
    EXPECT_FALSE(list->property("pager").toMap().value(QStringLiteral("canLoadMore")).toBool());
}

TEST_F(CustomerScreensTest, TheChooserNamesTheChoiceMatchesDigitsAndReportsAClearedChoice)
{
    // The detail route with no id only brings the window and engine up. Waiting for its not-found
    // text makes sure they are ready before the inline component is built on the same engine.
    open(QStringLiteral("/customers/detail"), {}, QSize(1280, 800));
    ASSERT_NE(shown(QStringLiteral("customerNotFound")), nullptr);
    QQmlComponent component(m_engine.get());
    // reported starts at "unset" so that a reported empty id can be told apart from no report.
    // onSelected writes the chosen id back into selectedId.
    component.setData(R"(import QtQuick
import Marqen.App
CustomerSearchField {
    property string reported: "unset"
    width: 300
    customers: [{ id: "a", name: "Ali Hassan", phone: "010 123-45" }, { id: "b", name: "Mona", phone: "" }]
    selectedId: "a"
    onSelected: id => { reported = id; selectedId = id; }
})",
                      QUrl());
    std::unique_ptr<QObject> field(component.create());
    ASSERT_NE(field, nullptr) << component.errorString().toStdString();
    qobject_cast<QQuickItem *>(field.get())->setParentItem(m_window->contentItem());
    // With selectedId a, the field shows that customer's name instead of the id.
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("Ali Hassan"));

    auto *input = field->findChild<QQuickItem *>(QStringLiteral("customerSearchField"));
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->property("placeholderText").toString(), QStringLiteral("ابحث باسم العميل أو رقم الموبايل"));
    QQuickItem *clear = find(input, QStringLiteral("customerSearchFieldClear"));
    ASSERT_NE(clear, nullptr);
    // Clearing reports an empty id, and through onSelected it also clears selectedId and so the
    // shown text.
    QMetaObject::invokeMethod(clear, "clicked");
    EXPECT_EQ(field->property("reported").toString(), QString());
    EXPECT_EQ(field->property("text").toString(), QString());

    // Arabic-Indic digits find the phone written with a space and a hyphen; choosing reports its id.
    input->setProperty("text", QStringLiteral("٠١٠١٢٣"));
    QObject *model = nullptr;
    // The suggestion model is found as the child exposing both count and customers, since the test
    // has no name to look it up by.
    for (QObject *child : field->children()) {
        if (child->property("count").isValid() && child->property("customers").isValid())
            model = child;
    }
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->property("count").toInt(), 1);
    // choose(0) selects the first suggestion, reports its id and shows the name again.
    QMetaObject::invokeMethod(field.get(), "choose", Q_ARG(QVariant, 0));
    EXPECT_EQ(field->property("reported").toString(), QStringLiteral("a"));
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("Ali Hassan"));
}

} // namespace
} // namespace marqen::test
