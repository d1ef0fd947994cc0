// The corrections' dialogs as a person meets them in the window, narrow and wide: the void and the return from the
// invoice's page and the balance correction from the customer's page open, say what they need, keep their fields
// and actions within the window, and offer nothing before a reason is written. With MARQEN_SCREEN_GRABS set, each
// open dialog goes there in both languages and looks.

#include "core/ledger/appdao.h"
#include "core/ledger/databaseservice.h"
#include "core/settings/localeservice.h"
#include "support/authtestbackend.h"
#include "support/testsupport.h"
#include "support/windowfixture.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <ostream>

namespace marqen::test {
namespace {

struct DialogCase
{
    const char *name;
    const char *route;   // opened with the invoice's or the customer's id
    const char *opener;  // the button that opens the menu or the dialog
    const char *menuItem;  // nullptr: the opener opens the dialog itself
    const char *confirm;
    const char *cancel;
    std::vector<const char *> shownParts; // each within the window once open
};

struct DialogRun
{
    DialogCase dialog;
    QSize size;
};

void PrintTo(const DialogRun &c, std::ostream *os)
{
    *os << c.dialog.name << ' ' << c.size.width();
}

class CorrectionDialogTest : public WindowFixture, public ::testing::WithParamInterface<DialogRun>
{
protected:
    // The dialogs live in the window's overlay, beside the content: the whole scene is searched from its root.
    QQuickItem *inOverlay(const QString &name) const
    {
        QQuickItem *root = m_window->contentItem();
        while (root && root->parentItem())
            root = root->parentItem();
        return find(root, name);
    }

    // The parts of the open dialog that are missing or reach past the window's edges.
    QStringList cutParts(const std::vector<const char *> &names, QSize size) const
    {
        QStringList cut;
        for (const char *name : names) {
            QQuickItem *part = inOverlay(QString::fromLatin1(name));
            const QRectF box = part ? part->mapRectToScene(QRectF(0, 0, part->width(), part->height())) : QRectF();
            if (!part || box.width() <= 0 || box.left() < 0 || box.right() > size.width() || box.bottom() > size.height())
                cut << QString::fromLatin1(name);
        }
        return cut;
    }
};

TEST_P(CorrectionDialogTest, OpensWithinTheWindowAndWaitsForAReason)
{
    const DialogRun &param = GetParam();
    const DialogCase &c = param.dialog;
    m_app->signUpNew(uniqueEmail(QStringLiteral("corrections")));
    ledger::AppDao dao(m_app->registry().get<ledger::DatabaseService>().db());
    const QString customer = run(dao.createCustomer(QStringLiteral("نادية فؤاد"), std::nullopt, std::nullopt));
    ledger::NewInvoice sale;
    sale.customerId = customer;
    sale.invoiceDate = QDateTime(QDate(2026, 1, 5), QTime(10, 0));
    sale.firstDueDate = QDateTime(QDate(2026, 2, 5), QTime(0, 0));
    sale.method = QStringLiteral("installments");
    sale.months = 3;
    sale.items = {{QStringLiteral("غسالة أوتوماتيك ٨ كيلو"), 1, 600000, std::nullopt, std::nullopt},
                  {QStringLiteral("حامل غسالة"), 2, 25000, std::nullopt, std::nullopt}};
    sale.totalMinor = 650000;
    const QString invoice = run(dao.createInvoiceWithTerms(sale));

    const bool onInvoice = QString::fromLatin1(c.route).startsWith(u"/invoices");
    open(QString::fromLatin1(c.route), {{QStringLiteral("id"), onInvoice ? invoice : customer}}, param.size);
    QQuickItem *opener = shown(QString::fromLatin1(c.opener), 10000);
    ASSERT_NE(opener, nullptr) << c.opener << " not shown";
    QMetaObject::invokeMethod(opener, "clicked");
    if (c.menuItem) {
        QQuickItem *item = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (item = inOverlay(QString::fromLatin1(c.menuItem))) != nullptr; }))
            << c.menuItem << " not in the menu";
        QMetaObject::invokeMethod(item, "triggered");
    }
    QQuickItem *confirm = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (confirm = inOverlay(QString::fromLatin1(c.confirm))) != nullptr; }))
        << "the dialog did not open";
    // Nothing is offered before the reason (and, for a correction, the amount) is written.
    EXPECT_FALSE(confirm->isEnabled());
    // (Once the dialog's opening transition has settled.)
    waitUntil([&] { return cutParts(c.shownParts, param.size).isEmpty(); });
    EXPECT_EQ(cutParts(c.shownParts, param.size), QStringList()) << "cut at the window's edge or missing";
    grab(QStringLiteral("%1-%2").arg(QString::fromLatin1(c.name)).arg(param.size.width()));

    // Cancel and confirm sit at the end of the footer like every dialog's: confirm last, at the end edge (the left in
    // Arabic, the right in English).
    auto &locale = m_app->registry().get<settings::LocaleService>();
    QQuickItem *cancel = inOverlay(QString::fromLatin1(c.cancel));
    ASSERT_NE(cancel, nullptr);
    const auto scene = [](QQuickItem *item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); };
    // How far confirm lies from the footer's end, and whether it comes after cancel, in reading order.
    const auto endGap = [&](bool arabic) {
        const QRectF row = scene(confirm->parentItem());
        return arabic ? scene(confirm).left() - row.left() : row.right() - scene(confirm).right();
    };
    const auto confirmLast = [&](bool arabic) {
        return arabic ? scene(confirm).right() < scene(cancel).left() : scene(cancel).right() < scene(confirm).left();
    };
    for (const bool arabic : {true, false}) {
        arabic ? locale.setArabic() : locale.setEnglish();
        waitUntil([&] { return confirmLast(arabic) && endGap(arabic) <= 16.5; }, 2000); // the mirroring to settle
        EXPECT_TRUE(confirmLast(arabic)) << (arabic ? "Arabic" : "English");
        EXPECT_LE(endGap(arabic), 16.5) << (arabic ? "Arabic" : "English");
    }
    locale.setArabic();
    EXPECT_EQ(m_qmlWarnings, QStringList());
}

// The invoice's page follows the language while it is open: its labels come from the invoices' words, not a table
// read once.
class InvoiceDetailWordsTest : public WindowFixture
{
};

TEST_F(InvoiceDetailWordsTest, LabelsFollowTheLanguageWhileOpen)
{
    m_app->signUpNew(uniqueEmail(QStringLiteral("detail-words")));
    ledger::AppDao dao(m_app->registry().get<ledger::DatabaseService>().db());
    const QString customer = run(dao.createCustomer(QStringLiteral("نادية فؤاد"), std::nullopt, std::nullopt));
    ledger::NewInvoice sale;
    sale.customerId = customer;
    sale.invoiceDate = QDateTime(QDate(2026, 1, 5), QTime(10, 0));
    sale.firstDueDate = QDateTime(QDate(2026, 2, 5), QTime(0, 0));
    sale.method = QStringLiteral("credit");
    sale.months = 1;
    sale.items = {{QStringLiteral("غسالة"), 1, 600000, std::nullopt, std::nullopt}};
    sale.totalMinor = 600000;
    const QString invoice = run(dao.createInvoiceWithTerms(sale));
    open(QStringLiteral("/invoices/detail"), {{QStringLiteral("id"), invoice}}, QSize(390, 844));

    struct Words
    {
        bool arabic;
        const char *date;
        const char *items;
        const char *amount;
    };
    auto &locale = m_app->registry().get<settings::LocaleService>();
    for (const Words &w : {Words{true, "التاريخ", "البنود", "المبلغ"}, Words{false, "Date", "Items", "Amount"},
                           Words{true, "التاريخ", "البنود", "المبلغ"}}) {
        w.arabic ? locale.setArabic() : locale.setEnglish();
        QQuickItem *date = shown(QStringLiteral("detailDateLabel"), 10000);
        QQuickItem *items = shown(QStringLiteral("detailItemsLabel"));
        QQuickItem *total = shown(QStringLiteral("detailTotal"));
        ASSERT_TRUE(date && items && total);
        const char *language = w.arabic ? "Arabic" : "English";
        EXPECT_EQ(date->property("text").toString(), QString::fromUtf8(w.date)) << language;
        EXPECT_EQ(items->property("text").toString(), QString::fromUtf8(w.items)) << language;
        EXPECT_EQ(total->property("caption").toString(), QString::fromUtf8(w.amount)) << language;
    }
    EXPECT_EQ(m_qmlWarnings, QStringList());
}

const DialogCase kVoid{"void-dialog", "/invoices/detail", "detailMore", "detailVoid", "voidConfirm", "voidCancel",
                       {"voidConfirmation", "voidReason", "voidCancel", "voidConfirm"}};
const DialogCase kReturn{"return-dialog", "/invoices/detail", "detailMore", "detailReturn", "returnConfirm", "returnCancel",
                         {"returnByLines", "returnLine0", "returnLine1", "returnReason", "returnCancel",
                          "returnConfirm"}};
const DialogCase kCorrection{"balance-correction-dialog", "/customers/detail", "detailCorrectBalance", nullptr,
                             "correctionConfirm", "correctionCancel",
                             {"correctionRaise", "correctionLower", "correctionAmount", "correctionReason",
                              "correctionCancel", "correctionConfirm"}};

INSTANTIATE_TEST_SUITE_P(
    Screens, CorrectionDialogTest,
    ::testing::Values(DialogRun{kVoid, QSize(390, 844)}, DialogRun{kVoid, QSize(1280, 800)},
                      DialogRun{kReturn, QSize(390, 844)}, DialogRun{kReturn, QSize(1280, 800)},
                      DialogRun{kCorrection, QSize(390, 844)}, DialogRun{kCorrection, QSize(1280, 800)}),
    [](const ::testing::TestParamInfo<DialogRun> &info) {
        std::string name = info.param.dialog.name;
        for (char &ch : name)
            if (ch == '-')
                ch = '_';
        return name + "_" + std::to_string(info.param.size.width());
    });

} // namespace
} // namespace marqen::test
