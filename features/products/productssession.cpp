/*
 * Backs the products screen with a catalog controller that is built over a repository of the given
 * ledger, started on construction and closed on destruction. The three constructors all end in the
 * last one, which takes the registry's current context or an explicit one. The screen's words come
 * from ProductTexts in the current language and are rebuilt when the locale changes. Archiving
 * runs as a coroutine, and its outcome reaches the person through the notice service.
 */
#include "productssession.h"

#include "productformrules.h"
#include "producttexts.h"

#include "features/accounts/screencontext.h"
#include "core/base/errors.h"
#include "core/ledger/databaseservice.h"
#include "core/settings/localeservice.h"
#include "core/settings/noticeservice.h"
#include "features/products/catalogrepository.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QQmlEngine>

namespace marqen::app {

namespace {

Q_LOGGING_CATEGORY(lcProducts, "marqen.screens.products")

} // namespace

ProductsSession::ProductsSession(QObject *parent)
    : ProductsSession(ContextSource<ScreenContext>::current(), parent)
{
}

ProductsSession::ProductsSession(const ScreenContext &context, QObject *parent)
    : ProductsSession(context.db(), context.notify(), context.language(), parent)
{
}

ProductsSession::ProductsSession(ledger::DatabaseService &database, settings::NoticeService &notices,
                                 settings::LocaleService &locale, QObject *parent)
    : CatalogController(products::CatalogRepository(database), parent)
    , m_database(database)
    , m_notices(notices)
    , m_locale(locale)
{
    start();
    m_arabic = m_locale.isArabic();
    m_texts = texts(m_arabic);
    // The flag and the map are both refreshed before textsChanged, so countText and
    // archiveQuestion switch language together with the bound texts.
    connect(&m_locale, &settings::LocaleService::localeChanged, this, [this] {
        m_arabic = m_locale.isArabic();
        m_texts = texts(m_arabic);
        emit textsChanged();
    });
}

ProductsSession::~ProductsSession()
{
    close();
}

QVariantMap ProductsSession::texts(bool arabic)
{
    return ProductTexts::all(arabic);
}

int ProductsSession::gridColumns(double availableWidth)
{
    return ProductFormRules::gridColumns(availableWidth);
}

QString ProductsSession::countText(int count) const
{
    return ProductTexts::countText(count, m_arabic);
}

QString ProductsSession::archiveQuestion(const QString &name, bool isCategory) const
{
    return ProductTexts::archiveQuestion(name, isCategory, m_arabic);
}

void ProductsSession::archive(const QString &id, bool isCategory)
{
    // Starts the task and drops its result; the notices are the only answer the screen gets.
    QCoro::connect(archiveTask(id, isCategory), this, [](bool) {});
}

QCoro::Task<bool> ProductsSession::archiveTask(QString id, bool isCategory)
{
    // An empty id writes nothing and shows no notice.
    if (id.isEmpty())
        co_return false;
    // The screen may close while the write runs: keep what the answer needs in this frame.
    const products::CatalogRepository repository(m_database);
    settings::NoticeService &notices = m_notices;
    const bool arabic = m_arabic;
    bool archived = false;
    try {
        auto archiving = repository.archive(id, isCategory);
        co_await std::move(archiving);
        archived = true;
    } catch (const std::exception &error) {
        qCWarning(lcProducts) << "Archiving failed:" << marqen::errorText(error);
    }
    // A category that was archived shows no notice; a product is told about both success and
    // failure.
    if (isCategory) {
        if (!archived)
            notices.error(ProductTexts::text(QStringLiteral("archive_category_failed"), arabic));
    } else if (archived) {
        notices.success(ProductTexts::text(QStringLiteral("product_archived"), arabic));
    } else {
        notices.error(ProductTexts::text(QStringLiteral("archive_product_failed"), arabic));
    }
    co_return archived;
}

} // namespace marqen::app
