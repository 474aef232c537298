#pragma once

#include "app/sources/folder_chooser.h"

class QWidget;

// The folder chooser of the desktop: a modal file dialog that lists and accepts folders only.
class FolderChooserDialog : public FolderChooser {
public:
    explicit FolderChooserDialog(QWidget* parent = nullptr) : m_parent(parent) {}

    std::optional<QString> chooseFolder(const Request& request) override;

private:
    QWidget* m_parent;
};
