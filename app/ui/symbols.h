#pragma once

#include <QString>
#include <QStringList>

// The system symbol names the views use, drawn with the Adwaita icon theme's symbolic icons.
namespace Symbols {

// The icon theme's name for a symbol name; empty for a name not in the table.
[[nodiscard]] QString iconName(const QString& symbol);

// The installed scalable icon file for a symbol name; empty when the symbol is unknown or the
// theme is not installed (the symbol is then left out of the drawing).
[[nodiscard]] QString iconFile(const QString& symbol);

// Every symbol name of the table.
[[nodiscard]] QStringList names();

} // namespace Symbols
