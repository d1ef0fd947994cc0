#pragma once

#include "features/accounts/tablerows.h"
#include "features/customers/accountpagemodel.h"
#include "features/customers/statementperiod.h"
#include "core/ledger/appdao.h"
#include "features/accounts/accountstatement.h"

#include <QDateTime>
#include <QVariantList>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace marqen::app::screens {

// The customer statement page: the customer from the account data, the ledger watched live from the moment the
// customer id is set, the period panel and the statement of the applied period; prints and exports it.
class StatementModel : public marqen::app::screens::AccountPageModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString customerId READ customerId WRITE setCustomerId NOTIFY customerIdChanged)
    Q_PROPERTY(bool found READ found NOTIFY foundChanged)
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY subtitleChanged)
    Q_PROPERTY(QString backText READ backText NOTIFY backTextChanged)
    // "loading", "failed" or "ready": the state of the ledger's query.
    Q_PROPERTY(QString ledgerState READ ledgerState NOTIFY ledgerStateChanged)
    Q_PROPERTY(QDateTime chosenStart READ chosenStart NOTIFY chosenStartChanged)
    Q_PROPERTY(QDateTime chosenEnd READ chosenEnd NOTIFY chosenEndChanged)
    Q_PROPERTY(bool canApply READ canApply NOTIFY canApplyChanged)
    Q_PROPERTY(QVariantMap figures READ figures NOTIFY figuresChanged)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    // The table's cells, made from rows.
    Q_PROPERTY(marqen::app::TableRows *table READ table CONSTANT)
    Q_PROPERTY(QString countText READ countText NOTIFY countTextChanged)
    Q_PROPERTY(QString outstanding READ outstanding NOTIFY outstandingChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QVariantMap t READ texts NOTIFY tChanged)

public:
    explicit StatementModel(QObject *parent = nullptr);
    ~StatementModel() override;

    [[nodiscard]] const QString &customerId() const { return m_customerId; }
    // Starts the ledger's query the first time; the page's customer does not change afterwards.
    void setCustomerId(const QString &id);

    [[nodiscard]] bool found() const { return m_found; }
    [[nodiscard]] const QString &name() const { return m_name; }
    [[nodiscard]] QString subtitle() const;
    [[nodiscard]] QString backText() const;
    [[nodiscard]] QString ledgerState() const;
    [[nodiscard]] const QDateTime &chosenStart() const { return m_period.chosenStart(); }
    [[nodiscard]] const QDateTime &chosenEnd() const { return m_period.chosenEnd(); }
    [[nodiscard]] bool canApply() const { return m_period.canApply(); }
    [[nodiscard]] const QVariantMap &figures() const { return m_figures; }
    [[nodiscard]] const QVariantList &rows() const { return m_rows; }
    [[nodiscard]] TableRows *table() { return &m_table; }
    // The table's rows from rows' maps: date, description, the reference muted, debit, a credit in bold and the
    // primary text tone, the balance (in that tone, with its note, when it is in the customer's favour).
    [[nodiscard]] static QList<TableRows::Row> tableRows(const QVariantList &rows);
    [[nodiscard]] const QString &countText() const { return m_countText; }
    [[nodiscard]] const QString &outstanding() const { return m_outstanding; }
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] QVariantMap texts() const;
    // The statement shown now (none until the ledger is delivered).
    [[nodiscard]] const std::optional<customers::AccountStatement> &statement() const { return m_statement; }

    Q_INVOKABLE void pickStart(const QDateTime &day);
    Q_INVOKABLE void pickEnd(const QDateTime &day);
    Q_INVOKABLE void apply();
    Q_INVOKABLE void thisMonth();
    Q_INVOKABLE void print();
    Q_INVOKABLE void exportPdf();

signals:
    void customerIdChanged();
    void foundChanged();
    void nameChanged();
    void subtitleChanged();
    void backTextChanged();
    void ledgerStateChanged();
    void chosenStartChanged();
    void chosenEndChanged();
    void canApplyChanged();
    void figuresChanged();
    void rowsChanged();
    void countTextChanged();
    void outstandingChanged();
    void busyChanged();
    void tChanged();
    // The document, the printer or the sharing failed (the notice is already raised).
    void documentFailed();

protected:
    void recompute(const AccountSnapshot &data, const QDateTime &now) override;

private:
    QCoro::Task<bool> runDocument(bool printing);
    void rebuild();

    QString m_customerId;
    StatementPeriod m_period;
    std::unique_ptr<ledger::LocalQueryStream> m_ledgerStream;
    std::optional<std::vector<customers::StatementMovement>> m_movements;
    std::optional<QString> m_ledgerError;
    std::optional<customers::AccountStatement> m_statement;
    bool m_found = false;
    QString m_name;
    QString m_phone;
    QString m_outstanding;
    QVariantMap m_figures;
    QVariantList m_rows;
    TableRows m_table;
    QString m_countText;
    bool m_busy = false;
};

} // namespace marqen::app::screens
