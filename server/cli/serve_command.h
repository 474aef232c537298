#pragma once

#include "server/cli/server_options.h"
#include "server/store/server_store.h"

// `serve`: the API and the scheduler, until SIGTERM or SIGINT; SIGHUP reads the certificate and
// key again.
namespace ServeCommand {

[[nodiscard]] int run(const ServerOptions& options, ServerStore& store, const QString& dataFolder);

} // namespace ServeCommand
