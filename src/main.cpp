#include "data/app_config.h"

#include <QApplication>
#include <QQuickWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Veloma"));
    QApplication::setOrganizationName(QStringLiteral("Veloma"));
    QQuickWindow window;
    window.setTitle(QStringLiteral("Veloma"));
    window.resize(1280, 800);
    window.show();
    return QApplication::exec();
}
