// Compiled into every program that links the dashboard: static QML modules are found by the
// engine only when their plugins are imported by the program itself. The dashboard reads the
// model's singleton, so the model's module comes with it.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Hourward_DashboardPlugin)
Q_IMPORT_QML_PLUGIN(Hourward_ModelPlugin)
