#pragma once

#include <QIODevice>
#include <QStringList>
#include <QTextStream>

#include <QCoroTask>

#include <functional>
#include <optional>

// The command-line modes: one-shot checks and maintenance that print their lines and end with an
// exit status, without any window. The first mode that applies, in a fixed order, is the only one
// carried out; an argument beginning with "--" that no mode takes is refused, except the start
// flags "--preview", "--preview-overlay" and "--background", which belong to the application.
// "--help" and "--version" are answered before every mode.
namespace HourwardCLI {

// Renders the preview pictures into a folder; gives the failure's kind, or nothing on success.
using PreviewRenderer = std::function<QCoro::Task<std::optional<QString>>(QString folder)>;

// The folder "--render-preview" names: the argument after its first occurrence. Nothing when the
// flag is absent or last, and the mode does not apply.
[[nodiscard]] std::optional<QString> previewFolder(const QStringList& arguments);

// Carries out the mode the arguments ask for (`arguments` as the process got them, the program
// path first). Gives its exit status, or nothing when no mode applies and the application must
// start. Standard input is read only by "--set-secret" with an allowed name; every line goes to
// `output`, flushed as it is written. Most modes finish before this returns; the connection
// check and the pictures suspend on the running event loop. Without `renderPreviews` (a program
// without views) "--render-preview" is an unknown command.
[[nodiscard]] QCoro::Task<std::optional<int>> run(QStringList arguments, QIODevice& input,
                                                  QTextStream& output,
                                                  PreviewRenderer renderPreviews = {});

// `run` driven to its end on the event loop of the QCoreApplication that must exist.
[[nodiscard]] std::optional<int> exec(const QStringList& arguments, QIODevice& input,
                                      QTextStream& output,
                                      const PreviewRenderer& renderPreviews = {});

} // namespace HourwardCLI
