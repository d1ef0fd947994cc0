#pragma once

#include "features/accounts/propertynotifier.h"
#include "features/invoices/invoicecorrectioncontroller.h"
#include "features/invoices/invoicelistrules.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace marqen::accounts {
class AccountData;
}
namespace marqen::documents {
class DocumentSharer;
class ExcelExportService;
}
namespace marqen::ledger {
class DatabaseService;
}
namespace marqen::settings {
class LocaleService;
class NoticeService;
}

namespace marqen::app {

class InvoiceDocuments;
struct InvoicesContext;

// The invoices page: the invoices list and the installment schedule over the account data, with the page's
// filters, its pages, its figures and the invoice menu's actions. Lives as long as the page.
class InvoicesPageModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    // The lists have arrived and none failed: the page shows its content, else the ring or the error alone.
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    // 0 invoices list, 1 installment schedule.
    Q_PROPERTY(int view READ view WRITE setView NOTIFY viewChanged)
    Q_PROPERTY(int page READ page WRITE setPage NOTIFY pageChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(QString methodFilter READ methodFilter WRITE setMethodFilter NOTIFY methodFilterChanged)
    Q_PROPERTY(QString statusFilter READ statusFilter WRITE setStatusFilter NOTIFY statusFilterChanged)
    Q_PROPERTY(QString monthFilter READ monthFilter WRITE setMonthFilter NOTIFY monthFilterChanged)
    Q_PROPERTY(QStringList monthList READ monthList NOTIFY monthListChanged)
    Q_PROPERTY(QString monthFilterText READ monthFilterText NOTIFY monthFilterTextChanged)
    // The month chooser's entries: "كل الشهور", then the month list; and the entry of the month filter.
    Q_PROPERTY(QStringList monthChoices READ monthChoices NOTIFY monthChoicesChanged)
    Q_PROPERTY(int monthIndex READ monthIndex NOTIFY monthIndexChanged)
    Q_PROPERTY(QString invoiceCountText READ invoiceCountText NOTIFY invoiceCountTextChanged)
    Q_PROPERTY(QString invoiceValueText READ invoiceValueText NOTIFY invoiceValueTextChanged)
    Q_PROPERTY(QString creditCountText READ creditCountText NOTIFY creditCountTextChanged)
    Q_PROPERTY(QString overdueText READ overdueText NOTIFY overdueTextChanged)
    Q_PROPERTY(QString scheduleTabText READ scheduleTabText NOTIFY scheduleTabTextChanged)
    // The wide list's page and the narrow list's cards; maps described in the .cpp.
    Q_PROPERTY(QVariantList pageRows READ pageRows NOTIFY pageRowsChanged)
    Q_PROPERTY(QVariantList narrowRows READ narrowRows NOTIFY narrowRowsChanged)
    Q_PROPERTY(QVariantList dueRows READ dueRows NOTIFY dueRowsChanged)
    // The same for the wide tables: one list per row, the row's map in every column.
    Q_PROPERTY(QVariantList pageTableRows READ pageTableRows NOTIFY pageTableRowsChanged)
    Q_PROPERTY(QVariantList dueTableRows READ dueTableRows NOTIFY dueTableRowsChanged)
    Q_PROPERTY(QVariantList narrowDueRows READ narrowDueRows NOTIFY narrowDueRowsChanged)
    Q_PROPERTY(int matchingCount READ matchingCount NOTIFY matchingCountChanged)
    Q_PROPERTY(QString pageText READ pageText NOTIFY pageTextChanged)
    Q_PROPERTY(QVariantList pageButtons READ pageButtons NOTIFY pageButtonsChanged)
    Q_PROPERTY(bool hasPreviousPage READ hasPreviousPage NOTIFY hasPreviousPageChanged)
    Q_PROPERTY(bool hasNextPage READ hasNextPage NOTIFY hasNextPageChanged)
    // The narrow form's "load more": how many are shown, how many match, and the noun.
    Q_PROPERTY(int narrowShown READ narrowShown NOTIFY narrowShownChanged)
    Q_PROPERTY(int narrowMatching READ narrowMatching NOTIFY narrowMatchingChanged)
    Q_PROPERTY(QString narrowNoun READ narrowNoun NOTIFY narrowNounChanged)
    // The void offered from a row's menu; `prepareVoid` points it at the row's invoice. None in tests.
    Q_PROPERTY(marqen::invoices::InvoiceCorrectionController *corrections READ corrections CONSTANT)

public:
    explicit InvoicesPageModel(QObject *parent = nullptr);
    InvoicesPageModel(const InvoicesContext &context, QObject *parent);
    // Over given account data and services (tests).
    InvoicesPageModel(accounts::AccountData &data, settings::LocaleService &locale, settings::NoticeService &notices,
                      InvoiceDocuments *documents, QObject *parent = nullptr);
    ~InvoicesPageModel() override;

    [[nodiscard]] invoices::InvoiceCorrectionController *corrections() const { return m_corrections.get(); }
    // Whether the invoice can be voided (it is posted), and the dialog's state set to it when it can.
    Q_INVOKABLE bool prepareVoid(const QString &invoiceId);

    [[nodiscard]] bool loading() const;
    [[nodiscard]] QString error() const;
    [[nodiscard]] bool ready() const { return !loading() && error().isEmpty(); }
    [[nodiscard]] int view() const { return m_view; }
    [[nodiscard]] int page() const { return m_page; }
    [[nodiscard]] QString searchText() const { return m_filters.search; }
    [[nodiscard]] QString methodFilter() const { return m_filters.method; }
    [[nodiscard]] QString statusFilter() const { return m_filters.status; }
    [[nodiscard]] QString monthFilter() const { return m_filters.month; }
    [[nodiscard]] QStringList monthList() const { return m_monthList; }
    [[nodiscard]] QString monthFilterText() const;
    [[nodiscard]] QStringList monthChoices() const;
    [[nodiscard]] int monthIndex() const;
    [[nodiscard]] QString invoiceCountText() const;
    [[nodiscard]] QString invoiceValueText() const;
    [[nodiscard]] QString creditCountText() const;
    [[nodiscard]] QString overdueText() const;
    [[nodiscard]] QString scheduleTabText() const;
    [[nodiscard]] const invoicelist::Figures &figures() const { return m_figures; }
    [[nodiscard]] QVariantList pageRows() const { return m_pageRows; }
    [[nodiscard]] QVariantList narrowRows() const { return m_narrowRows; }
    [[nodiscard]] QVariantList dueRows() const { return m_dueRows; }
    [[nodiscard]] QVariantList narrowDueRows() const { return m_narrowDueRows; }
    [[nodiscard]] QVariantList pageTableRows() const { return tableRows(m_pageRows, 8); }
    [[nodiscard]] QVariantList dueTableRows() const { return tableRows(m_dueRows, 7); }
    [[nodiscard]] static QVariantList tableRows(const QVariantList &rows, int columns);
    [[nodiscard]] int matchingCount() const { return static_cast<int>(m_matching.size()); }
    [[nodiscard]] QString pageText() const;
    [[nodiscard]] QVariantList pageButtons() const;
    [[nodiscard]] bool hasPreviousPage() const { return m_pageInfo.hasPrevious; }
    [[nodiscard]] bool hasNextPage() const { return m_pageInfo.hasNext; }
    [[nodiscard]] int narrowShown() const;
    [[nodiscard]] int narrowMatching() const;
    [[nodiscard]] QString narrowNoun() const;
    // The invoices passing the filters, newest first, all pages (what the workbook export takes).
    [[nodiscard]] std::vector<ledger::InvoiceModel> matchingInvoices() const;

    void setView(int view);
    void setPage(int page);
    // Each of these sets the page back to 0.
    void setSearchText(const QString &text);
    void setMethodFilter(const QString &method);
    void setStatusFilter(const QString &status);
    void setMonthFilter(const QString &month);
    // The narrow form's view tabs: also back to the first batch.
    Q_INVOKABLE void chooseView(int view);
    // An entry of the month chooser: 0 all months, else that month.
    Q_INVOKABLE void chooseMonth(int index);
    Q_INVOKABLE void previousPage() { setPage(m_pageInfo.page - 1); }
    Q_INVOKABLE void nextPage() { setPage(m_pageInfo.page + 1); }
    Q_INVOKABLE void loadMore() { setPage(m_page + 1); }
    // The invoice menu's "schedule": this invoice's installments only.
    Q_INVOKABLE void showSchedule(const QString &invoiceId);

    // The invoice menu's "print" and "export"; failures show "تعذر تجهيز المستند".
    Q_INVOKABLE void printInvoice(const QString &invoiceId);
    Q_INVOKABLE void shareInvoice(const QString &invoiceId);
    QCoro::Task<bool> runDocument(QString invoiceId, bool share);
    // The workbook of all customers and the matching invoices.
    Q_INVOKABLE void exportWorkbook();

signals:
    void loadingChanged();
    void errorChanged();
    void readyChanged();
    void viewChanged();
    void pageChanged();
    void searchTextChanged();
    void methodFilterChanged();
    void statusFilterChanged();
    void monthFilterChanged();
    void monthListChanged();
    void monthFilterTextChanged();
    void monthChoicesChanged();
    void monthIndexChanged();
    void invoiceCountTextChanged();
    void invoiceValueTextChanged();
    void creditCountTextChanged();
    void overdueTextChanged();
    void scheduleTabTextChanged();
    void pageRowsChanged();
    void narrowRowsChanged();
    void dueRowsChanged();
    void pageTableRowsChanged();
    void dueTableRowsChanged();
    void narrowDueRowsChanged();
    void matchingCountChanged();
    void pageTextChanged();
    void pageButtonsChanged();
    void hasPreviousPageChanged();
    void hasNextPageChanged();
    void narrowShownChanged();
    void narrowMatchingChanged();
    void narrowNounChanged();
    void changed();
    // The search field shows this text without the filter being retyped (the menu's "schedule").
    void searchShown(const QString &text);

private:
    void rebuild();
    void resetPage();
    [[nodiscard]] const ledger::InvoiceModel *invoiceById(const QString &id) const;

    std::unique_ptr<accounts::AccountData> m_ownData;
    accounts::AccountData *m_data;
    settings::LocaleService &m_locale;
    settings::NoticeService &m_notices;
    std::unique_ptr<InvoiceDocuments> m_ownDocuments;
    InvoiceDocuments *m_documents;
    // Where the workbook export goes; empty for a page made without a context (nothing is exported).
    std::function<documents::ExcelExportService *()> m_workbookExport;
    std::function<std::shared_ptr<documents::DocumentSharer>()> m_sharer;
    // The open ledger, for the workbook's corrections; null for a page made without a context.
    ledger::DatabaseService *m_database = nullptr;
    PropertyNotifier m_notifier{*this};

    int m_view = 0;
    int m_page = 0;
    invoicelist::Filters m_filters;

    QStringList m_monthList;
    invoicelist::Figures m_figures;
    std::vector<const ledger::InvoiceModel *> m_matching;
    std::vector<accounts::ScheduledDue> m_matchingDues;
    invoicelist::Page m_pageInfo;
    QVariantList m_pageRows;
    QVariantList m_narrowRows;
    QVariantList m_dueRows;
    QVariantList m_narrowDueRows;
    std::unique_ptr<invoices::InvoiceCorrectionController> m_corrections;
};

} // namespace marqen::app
