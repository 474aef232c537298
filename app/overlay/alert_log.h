#pragma once

#include <QLoggingCategory>

// Warnings about alerts that could not be put on screen.
Q_DECLARE_LOGGING_CATEGORY(lcAlert)
