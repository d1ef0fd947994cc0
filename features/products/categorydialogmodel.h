#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

namespace marqen::ledger {
class DatabaseService;
}

namespace marqen::settings {
class LocaleService;
}

namespace marqen::app {

struct ScreenContext;

// The category dialog: one name, new or renamed. The dialog stays open until the write succeeds.
class CategoryDialogModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // Empty for a new category.
    Q_PROPERTY(QString categoryId READ categoryId NOTIFY openedChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY openedChanged)
    // "قسم جديد" or "تعديل القسم".
    Q_PROPERTY(QString title READ title NOTIFY openedChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)

public:
    static constexpr int kNameLimit = 100;

    // Over the registry's ledger and language.
    explicit CategoryDialogModel(QObject *parent = nullptr);
    CategoryDialogModel(const ScreenContext &context, QObject *parent);
    CategoryDialogModel(ledger::DatabaseService &database, settings::LocaleService &locale,
                        QObject *parent = nullptr);

    [[nodiscard]] const QString &categoryId() const { return m_categoryId; }
    [[nodiscard]] bool editing() const { return !m_categoryId.isEmpty(); }
    [[nodiscard]] QString title() const;
    [[nodiscard]] const QString &name() const { return m_name; }
    void setName(const QString &name);
    [[nodiscard]] const QString &error() const { return m_error; }
    [[nodiscard]] bool saving() const { return m_saving; }

    // Starts over for this category (an empty id: a new one) with its current name. Ignored while saving.
    Q_INVOKABLE void reset(const QString &categoryId, const QString &name);
    Q_INVOKABLE void save();
    // True when written; the dialog is then asked to close. Ignored while a save runs.
    QCoro::Task<bool> saveTask();

signals:
    void openedChanged();
    void nameChanged();
    void errorChanged();
    void savingChanged();
    void closeRequested();

private:
    void setError(const QString &error);
    void setSaving(bool saving);

    ledger::DatabaseService &m_database;
    settings::LocaleService &m_locale;
    QString m_categoryId;
    QString m_name;
    QString m_error;
    bool m_saving = false;
};

} // namespace marqen::app
