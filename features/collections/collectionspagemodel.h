#pragma once

#include "features/accounts/collectionledger.h"
#include "features/collections/collectionstatus.h"

#include <QDateTime>
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <any>
#include <functional>
#include <memory>
#include <optional>

namespace marqen::accounts {
class AccountData;
}

namespace marqen::collections {

// The ledger as one computation saw it: the copied lists, every customer's allocated dues, and the day.
struct CollectionInput
{
    accounts::LedgerSnapshot ledger;
    std::vector<accounts::CustomerAccount> accounts;
    QDate today;
    bool arabic = true;
};

// What a computation hands back to the page: values as QML reads them, and the statuses behind its rows.
struct CollectionOutcome
{
    QVariantMap values;
    std::vector<CollectionStatus> statuses;
    // Whatever else a page keeps from its computation (the aging report behind its rows).
    std::any extra;
};

// What the collection pages share: they read one AccountData, copy its lists when it changes (on the UI thread,
// cheap: the texts are shared) and compute everything they show on a worker thread, then publish it. A change
// that comes while a computation runs starts another when it ends; only the latest outcome is shown.
class CollectionsPageModel : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    // The page's AccountData (an AccountDataSession's `data`).
    Q_PROPERTY(QObject *accountData READ accountData WRITE setAccountData NOTIFY accountDataChanged)
    // The interface's language, bound by the page (LocaleService.isArabic).
    Q_PROPERTY(bool arabic READ arabic WRITE setArabic NOTIFY arabicChanged)
    // True from a change of the data until its figures are shown.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // Whether figures have been shown at least once.
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)

public:
    explicit CollectionsPageModel(QObject *parent = nullptr);
    ~CollectionsPageModel() override;

    [[nodiscard]] QObject *accountData() const;
    void setAccountData(QObject *data);
    [[nodiscard]] bool arabic() const { return m_arabic; }
    void setArabic(bool arabic);
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] bool ready() const { return m_ready; }
    [[nodiscard]] QString errorText() const { return m_errorText; }

    // A fixed moment instead of the clock (screenshots and tests); an invalid one goes back to the clock.
    void setNow(const QDateTime &now);
    // Waits (processing events) until the latest change is shown; for tests and benchmarks.
    bool waitUntilReady(int timeoutMs = 10000);

signals:
    void accountDataChanged();
    void arabicChanged();
    void busyChanged();
    void changed();

protected:
    using Job = std::function<CollectionOutcome(const CollectionInput &)>;
    // The work for the current state, built on the UI thread from copies of that state; run on a worker.
    [[nodiscard]] virtual Job job() const = 0;
    // A customer id to compute for alone (the others are left out before the allocation); none for everyone.
    [[nodiscard]] virtual std::optional<QString> onlyCustomer() const { return std::nullopt; }
    // Takes the outcome in, on the UI thread.
    virtual void apply(CollectionOutcome outcome, std::shared_ptr<const CollectionInput> input) = 0;
    // Recomputes soon (a change of the page's own state).
    void refresh();
    [[nodiscard]] QString text(const char *key) const;
    // Sets a shown value; its own signal only when it differs.
    template <typename Value, typename Model>
    void update(Value &field, Value value, void (Model::*changedSignal)())
    {
        if (field == value)
            return;
        field = std::move(value);
        emit(static_cast<Model *>(this)->*changedSignal)();
    }
    [[nodiscard]] const accounts::AccountData *data() const;
    [[nodiscard]] QDateTime now() const;

private:
    void start();
    void finished();

    QPointer<QObject> m_data;
    QMetaObject::Connection m_dataConnection;
    bool m_arabic = true;
    bool m_busy = false;
    bool m_ready = false;
    bool m_again = false;
    QString m_errorText;
    std::optional<QDateTime> m_now;
    QTimer m_timer;
    struct Result
    {
        CollectionOutcome outcome;
        std::shared_ptr<const CollectionInput> input;
        QString error;
    };
    QFutureWatcher<Result> m_watcher;
};

} // namespace marqen::collections
