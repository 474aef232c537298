#pragma once

#include "app/ui/offscreen_render.h"
#include "core/result.h"

#include <QCoreApplication>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <variant>

// Pictures of the main screens, filled with synthetic data, written as PNG files without ever
// showing a window: for the command line, the README, the software centre's listing, and the
// developers looking at a change.
namespace PreviewExporter {

// The output folder could not be created.
enum class FolderError { notCreated };

struct PreviewError {
    // The folder or the picture that failed.
    QString path;
    std::variant<FolderError, RenderError> cause;
    // What went wrong with the QML, when a view could not be created.
    QString details;

    // The kind of failure, as the command line names it: "FolderError" or "RenderError".
    [[nodiscard]] QString typeName() const;
    // One line for standard error: the path and what happened there.
    [[nodiscard]] QString description() const;
};

// The application object an export needs, made before anything else: a GUI application on the
// off-screen platform with the software scene graph, so nothing can appear on any display and no
// display is needed at all. The device pixel ratio follows QT_SCALE_FACTOR.
[[nodiscard]] std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv);

// The pictures of an export: the eleven of the README and the software centre's listing, or those
// and the ones a change to a view is reviewed in besides (the narrowest window in both
// appearances, the first start before and after its first read on a desktop with the data server,
// with calendar folders only and with neither, the takeover of a meeting under way and on a
// portrait display).
enum class PreviewSet { listing, review };

// Creates `folder` and its missing parents, then writes the set's pictures into it in a fixed
// order, each replacing any file of its name. The first failure ends the export; the pictures
// already written stay. Needs the application of makeApplication.
[[nodiscard]] QCoro::Task<Result<Done, PreviewError>>
exportTo(QString folder, PreviewSet set = PreviewSet::listing);

// exportTo for the command line: a failure is described on standard error and its kind given
// back for the printed line; nothing on success.
[[nodiscard]] QCoro::Task<std::optional<QString>> exportForCommandLine(QString folder);

} // namespace PreviewExporter
