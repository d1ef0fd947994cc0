#pragma once

#include "features/accounts/accountdata.h"
#include "features/accounts/propertynotifier.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace marqen::app::screens {

// One page's own AccountData, made when the page is first shown and disposed with it (every watched query stops).
// `revision` counts the data's changes, so that a page redraws by binding to it.
class AccountDataSession : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(marqen::accounts::AccountData *data READ data CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY failedChanged)
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
    // The loaded customers as the customer chooser takes them: maps of "id", "name" and "phone".
    Q_PROPERTY(QVariantList customerEntries READ customerEntries NOTIFY customerEntriesChanged)

public:
    // Over the ledger open now (the registry's database service).
    explicit AccountDataSession(QObject *parent = nullptr);
    ~AccountDataSession() override;

    [[nodiscard]] accounts::AccountData *data() const { return m_data.get(); }
    [[nodiscard]] bool loading() const { return m_data->loading() && !m_data->hasError(); }
    [[nodiscard]] bool failed() const { return m_data->hasError(); }
    [[nodiscard]] int revision() const { return m_revision; }
    [[nodiscard]] QVariantList customerEntries() const;

    // The same entries of any account data (the entry forms keep the data of the page beneath them).
    [[nodiscard]] static QVariantList customerEntries(const accounts::AccountData &data);
    // The loaded customer with this id; null when there is none (yet).
    [[nodiscard]] static const ledger::CustomerModel *customerById(const accounts::AccountData &data,
                                                                   const QString &id);

signals:
    void loadingChanged();
    void failedChanged();
    void revisionChanged();
    void customerEntriesChanged();
    void changed();

private:
    std::unique_ptr<accounts::AccountData> m_data;
    int m_revision = 0;
    PropertyNotifier m_notifier{*this};
};

} // namespace marqen::app::screens
