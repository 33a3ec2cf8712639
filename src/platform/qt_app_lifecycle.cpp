/*
 * Turns QGuiApplication state changes into one paused and one resumed signal per transition,
 * tracked by m_inBackground. Outside a QGuiApplication nothing is connected and neither signal
 * fires.
 */
#include "platform/qt_app_lifecycle.h"

#include <QGuiApplication>

QtAppLifecycle::QtAppLifecycle(QObject* parent) : AppLifecycle(parent)
{
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, &QtAppLifecycle::onStateChanged);
}

void QtAppLifecycle::onStateChanged(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationHidden:
    case Qt::ApplicationSuspended:
        // Hidden then Suspended emits paused only once.
        if (!m_inBackground) {
            m_inBackground = true;
            Q_EMIT paused();
        }
        break;
    case Qt::ApplicationActive:
        if (m_inBackground) {
            m_inBackground = false;
            Q_EMIT resumed();
        }
        break;
    case Qt::ApplicationInactive:
        break;
    }
}
