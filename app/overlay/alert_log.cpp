/*
 * Defines the logging category under which the overlay reports alerts it could not show.
 */
#include "app/overlay/alert_log.h"

Q_LOGGING_CATEGORY(lcAlert, "hourward.alert")
