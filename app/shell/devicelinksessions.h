#pragma once

#include "features/auth/deviceapprovalcontroller.h"
#include "features/auth/devicelogincontroller.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace marqen::app {

// The device-link code screen's controller for as long as the screen (page or dialog) is shown: declared inside
// the screen, so that closing it stops polling and drops the request.
class DeviceLoginSession : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(marqen::auth::DeviceLoginController *controller READ controller CONSTANT)

public:
    explicit DeviceLoginSession(QObject *parent = nullptr);
    ~DeviceLoginSession() override;

    [[nodiscard]] auth::DeviceLoginController *controller() const { return m_controller.get(); }

private:
    std::unique_ptr<auth::DeviceLoginController> m_controller;
};

// The approval screen's controller for as long as the screen is shown; it keeps nothing beyond that.
class DeviceApprovalSession : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(marqen::auth::DeviceApprovalController *controller READ controller CONSTANT)

public:
    explicit DeviceApprovalSession(QObject *parent = nullptr);
    ~DeviceApprovalSession() override;

    [[nodiscard]] auth::DeviceApprovalController *controller() const { return m_controller.get(); }

private:
    std::unique_ptr<auth::DeviceApprovalController> m_controller;
};

} // namespace marqen::app
