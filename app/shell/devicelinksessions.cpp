/*
 * Builds each device-link screen's controller from services in the QML service registry, and ties
 * the controller's life to the session object. The unique_ptr owns the controller, and
 * CppOwnership keeps the QML engine from deleting it after reading it through the property. When a
 * Navigator is registered, the login session forwards the controller's navigateReplaceAll to it.
 */
#include "app/shell/devicelinksessions.h"

#include "app/qmltypes.h"
#include "app/shell/navigator.h"
#include "core/auth/authservice.h"
#include "core/backend/supabaseservice.h"
#include "core/settings/noticeservice.h"

#include <QQmlEngine>

namespace marqen::app {

DeviceLoginSession::DeviceLoginSession(QObject *parent)
    : QObject(parent)
{
    auto &registry = qmlServiceRegistry();
    m_controller = std::make_unique<auth::DeviceLoginController>(registry.get<backend::SupabaseService>(),
                                                                 registry.get<auth::AuthService>());
    QQmlEngine::setObjectOwnership(m_controller.get(), QQmlEngine::CppOwnership);
    if (auto *navigator = registry.find<Navigator>()) {
        connect(m_controller.get(), &auth::DeviceLoginController::navigateReplaceAll, navigator,
                [navigator](const QString &route) { navigator->replaceAll(route); });
    }
}

DeviceLoginSession::~DeviceLoginSession()
{
    // Closes the controller before the unique_ptr destroys it, so a screen that goes away ends its
    // request.
    m_controller->close();
}

DeviceApprovalSession::DeviceApprovalSession(QObject *parent)
    : QObject(parent)
{
    auto &registry = qmlServiceRegistry();
    m_controller = std::make_unique<auth::DeviceApprovalController>(registry.get<settings::NoticeService>(),
                                                                    registry.get<backend::SupabaseService>());
    QQmlEngine::setObjectOwnership(m_controller.get(), QQmlEngine::CppOwnership);
}

DeviceApprovalSession::~DeviceApprovalSession() = default;

} // namespace marqen::app
