#include "app/ui/folder_chooser_dialog.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>

std::optional<QString> FolderChooserDialog::chooseFolder(const Request& request) {
    QFileDialog dialog(m_parent, request.title, request.startDirectory);
    // The desktop's own dialog cannot show the message, and the message tells the user that
    // nothing of Fantastical's is changed: Qt's dialog can.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setLabelText(QFileDialog::Accept, request.confirmText);

    auto* message = new QLabel(request.message, &dialog);
    message->setObjectName(QStringLiteral("folderChooserMessage"));
    message->setWordWrap(true);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(message, grid->rowCount(), 0, 1, grid->columnCount());

    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.size() != 1)
        return std::nullopt;
    return chosen.first();
}
