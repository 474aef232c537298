// A static QML module registers its types with an engine only when its plugin is imported by the
// program itself.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Hourward_SettingsPlugin)
