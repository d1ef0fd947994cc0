/*
 * Drives the category dialog. reset loads a category id and name, setName edits the name within
 * kNameLimit characters, and save validates the name and writes it through a catalog repository
 * built over the held database service. The error and saving properties emit only on a real
 * change. A successful write emits closeRequested; a failed one leaves the dialog open with a
 * localized message. Texts follow the locale service's Arabic flag, and a locale change re-emits
 * openedChanged so the title is read again.
 */
#include "categorydialogmodel.h"

#include "productformrules.h"
#include "producttexts.h"

#include "features/accounts/screencontext.h"
#include "core/base/errors.h"
#include "core/ledger/databaseservice.h"
#include "core/settings/localeservice.h"
#include "features/products/catalogrepository.h"

#include <QLoggingCategory>
#include <QPointer>

namespace marqen::app {

namespace {

Q_LOGGING_CATEGORY(lcCategoryDialog, "marqen.screens.categorydialog")

} // namespace

// Takes its services from the screen context that is current at construction.
CategoryDialogModel::CategoryDialogModel(QObject *parent)
    : CategoryDialogModel(ContextSource<ScreenContext>::current(), parent)
{
}

CategoryDialogModel::CategoryDialogModel(const ScreenContext &context, QObject *parent)
    : CategoryDialogModel(context.db(), context.language(), parent)
{
}

CategoryDialogModel::CategoryDialogModel(ledger::DatabaseService &database, settings::LocaleService &locale,
                                         QObject *parent)
    : QObject(parent)
    , m_database(database)
    , m_locale(locale)
{
    // title depends on the language but has only openedChanged as its notify signal, so a locale
    // change reuses that signal.
    connect(&m_locale, &settings::LocaleService::localeChanged, this, &CategoryDialogModel::openedChanged);
}

QString CategoryDialogModel::title() const
{
    return ProductTexts::text(editing() ? QStringLiteral("edit_category") : QStringLiteral("new_category"),
                              m_locale.isArabic());
}

void CategoryDialogModel::setName(const QString &name)
{
    // Longer input is cut rather than refused. For example, a 120-character paste keeps its first
    // 100 characters.
    const QString limited = name.left(kNameLimit);
    if (limited == m_name)
        return;
    m_name = limited;
    emit nameChanged();
    // A name with any non-space character clears an earlier error; typing only spaces leaves the
    // error in place.
    if (!m_name.trimmed().isEmpty())
        setError({});
}

void CategoryDialogModel::reset(const QString &categoryId, const QString &name)
{
    // While a write runs, the dialog keeps its category and name, so the answer applies to what
    // was sent.
    if (m_saving)
        return;
    m_categoryId = categoryId;
    emit openedChanged();
    m_name = name.left(kNameLimit);
    emit nameChanged();
    setError({});
}

void CategoryDialogModel::setError(const QString &error)
{
    if (error == m_error)
        return;
    m_error = error;
    emit errorChanged();
}

void CategoryDialogModel::setSaving(bool saving)
{
    if (saving == m_saving)
        return;
    m_saving = saving;
    emit savingChanged();
}

void CategoryDialogModel::save()
{
    // The task runs detached and its result is ignored; the outcome shows through the properties
    // and closeRequested.
    QCoro::connect(saveTask(), this, [](bool) {});
}

QCoro::Task<bool> CategoryDialogModel::saveTask()
{
    // A second save while one is running returns false without writing twice.
    if (m_saving)
        co_return false;
    const bool arabic = m_locale.isArabic();
    const QString refusal = ProductFormRules::categoryNameError(m_name, arabic);
    if (!refusal.isEmpty()) {
        setError(refusal);
        co_return false;
    }
    setError({});
    setSaving(true);
    // The dialog may be gone when the write answers.
    QPointer<CategoryDialogModel> self(this);
    const products::CatalogRepository repository(m_database);
    // An empty id sends none, which creates a category; otherwise this category is renamed.
    const std::optional<QString> id = editing() ? std::optional(m_categoryId) : std::nullopt;
    bool saved = false;
    try {
        // The name is sent trimmed, while m_name keeps its spaces.
        auto saving = repository.saveCategory(id, m_name.trimmed());
        co_await std::move(saving);
        saved = true;
    } catch (const std::exception &error) {
        qCWarning(lcCategoryDialog) << "Saving the category failed:" << errorText(error);
    }
    // If the model was destroyed during the write, no member is touched, and the result still
    // reaches the awaiter.
    if (!self)
        co_return saved;
    setSaving(false);
    if (saved)
        emit closeRequested();
    else
        setError(ProductTexts::text(QStringLiteral("category_save_failed"), arabic));
    co_return saved;
}

} // namespace marqen::app
