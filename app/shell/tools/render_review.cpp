// Writes every screen for looking at a change to a view: the exporter's listing pictures and the
// review pictures besides, in fixed words and times.
//   render_review OUTDIR
#include "app/shell/preview_exporter.h"

#include <QLocale>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: render_review OUTDIR\n");
        return 64;
    }
    const std::unique_ptr<QCoreApplication> app = PreviewExporter::makeApplication(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    int status = 1;
    QTimer::singleShot(0, [&] {
        [](int& result, QString folder) -> QCoro::Task<> {
            const Result<Done, PreviewExporter::PreviewError> exported =
                co_await PreviewExporter::exportTo(std::move(folder),
                                                   PreviewExporter::PreviewSet::review);
            if (exported)
                result = 0;
            else
                std::fprintf(stderr, "%s\n", qPrintable(exported.error().description()));
            QCoreApplication::quit();
        }(status, QString::fromLocal8Bit(argv[1]));
    });
    QCoreApplication::exec();
    return status;
}
