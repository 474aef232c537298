// Compiled into every program that links the running application: a static QML module is found by
// the engine only when its plugin is imported by the program itself.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Hourward_ShellPlugin)
