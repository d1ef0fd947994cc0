#pragma once

#include "features/accounts/screencontext.h"
#include "features/customers/customerrepository.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace marqen::settings {
class LocaleService;
class NoticeService;
}

namespace marqen::app::screens {

// The customer form: adds a customer, or edits the one whose id the page was opened with.
class CustomerFormModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // Set once, when the page opens; empty adds a customer.
    Q_PROPERTY(QString customerId READ customerId WRITE setCustomerId NOTIFY customerIdChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY customerIdChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY fieldsChanged)
    Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY fieldsChanged)
    Q_PROPERTY(QString notes READ notes WRITE setNotes NOTIFY fieldsChanged)
    // A new customer's previous balance ("رصيد سابق", optional; negative: a credit) and its day, today unless
    // chosen. Written as one opening entry with the customer; never edited afterwards.
    Q_PROPERTY(QString openingText READ openingText WRITE setOpeningText NOTIFY fieldsChanged)
    Q_PROPERTY(QDateTime openingDate READ openingDate WRITE setOpeningDate NOTIFY fieldsChanged)
    Q_PROPERTY(QString openingError READ openingError NOTIFY fieldsChanged)
    // "اسم العميل مطلوب" after a save with an empty name, until the name is changed.
    Q_PROPERTY(QString nameError READ nameError NOTIFY nameErrorChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY stateChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY stateChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY stateChanged)

public:
    static constexpr int kNameLimit = 160;
    static constexpr int kPhoneLimit = 30;
    static constexpr int kNotesLimit = 2000;

    // Over the registry's customer repository, notices and language.
    explicit CustomerFormModel(QObject *parent = nullptr);
    CustomerFormModel(const ScreenContext &context, QObject *parent);
    CustomerFormModel(customers::CustomerRepository repository, settings::NoticeService &notices,
                      settings::LocaleService &locale, QObject *parent = nullptr);
    ~CustomerFormModel() override;

    [[nodiscard]] const QString &customerId() const { return m_customerId; }
    void setCustomerId(const QString &id);
    [[nodiscard]] bool editing() const { return !m_customerId.isEmpty(); }
    [[nodiscard]] const QString &name() const { return m_name; }
    void setName(const QString &name);
    [[nodiscard]] const QString &phone() const { return m_phone; }
    void setPhone(const QString &phone);
    [[nodiscard]] const QString &notes() const { return m_notes; }
    void setNotes(const QString &notes);
    [[nodiscard]] const QString &openingText() const { return m_openingText; }
    void setOpeningText(const QString &text);
    [[nodiscard]] const QDateTime &openingDate() const { return m_openingDate; }
    void setOpeningDate(const QDateTime &date);
    // "أدخل مبلغًا صحيحًا" while the previous balance is not an amount; empty otherwise.
    [[nodiscard]] QString openingError() const;
    // The opening balance to write: none when the field is empty or zero (or when editing).
    [[nodiscard]] std::optional<ledger::OpeningBalance> opening() const;
    [[nodiscard]] const QString &nameError() const { return m_nameError; }
    [[nodiscard]] bool saving() const { return m_saving; }
    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] const QString &loadError() const { return m_loadError; }
    [[nodiscard]] bool canSave() const { return !m_saving && !m_loading && m_loadError.isEmpty(); }

    // Reads the edited customer again (also "إعادة المحاولة").
    Q_INVOKABLE void load();
    Q_INVOKABLE void save();
    // True when the customer was written; the form then asks to be closed.
    QCoro::Task<bool> saveTask();

signals:
    void customerIdChanged();
    void fieldsChanged();
    void nameErrorChanged();
    void stateChanged();
    // Saved: the page closes.
    void closeRequested();

private:
    void finishLoad(const std::optional<ledger::CustomerModel> &customer, const QString &failure);
    void setNameError(const QString &error);
    [[nodiscard]] QString text(const char *key) const;

    customers::CustomerRepository m_repository;
    settings::NoticeService &m_notices;
    settings::LocaleService &m_locale;
    std::unique_ptr<ledger::LocalQueryStream> m_loadStream;
    QString m_customerId;
    QString m_name;
    QString m_phone;
    QString m_notes;
    QString m_openingText;
    QDateTime m_openingDate;
    QString m_nameError;
    QString m_loadError;
    bool m_saving = false;
    bool m_loading = false;
};

} // namespace marqen::app::screens
