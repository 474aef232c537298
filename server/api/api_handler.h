#pragma once

#include "core/clock.h"
#include "server/api/api_actions.h"
#include "server/api/api_answer.h"
#include "server/api/failure_throttle.h"
#include "server/store/server_store.h"

// The server's side of the protocol the desktop speaks: authenticates each request by its bearer
// token, decodes its body into the protocol's record, applies it to the store and answers with
// the record the desktop expects, or with a one-line JSON error (401, 404, 405, 413, 400, 429)
// that leaves everything stored as it was.
class ApiHandler {
public:
    static constexpr qsizetype maxBodyBytes = 8'000'000;

    ApiHandler(ServerStore& store, const Clock& clock, ApiActions& actions)
        : m_store(store), m_clock(clock), m_actions(actions) {}

    [[nodiscard]] ApiAnswer answer(const ApiRequest& request);

private:
    [[nodiscard]] ApiAnswer state(const QString& account);
    [[nodiscard]] ApiAnswer act(const ApiRequest& request, const ServerStore::TokenEntry& client);

    ServerStore& m_store;
    const Clock& m_clock;
    ApiActions& m_actions;
    FailureThrottle m_throttle;
};
