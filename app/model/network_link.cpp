#include "app/model/network_link.h"

#include "app/net/network.h"

namespace {

// Not coroutines themselves: each hands back the client's own task, so nothing here outlives the
// call.
class InternetLink final : public NetworkLink {
public:
    explicit InternetLink(const Clock& clock) : m_clock(clock) {}

    QCoro::Task<Result<ServerState, NetworkFailure>> serverState() override {
        return Network::server<ServerState>(QStringLiteral("state"));
    }
    QCoro::Task<Result<OKResponse, NetworkFailure>> serverPost(QString path,
                                                               QByteArray body) override {
        return Network::server<OKResponse>(std::move(path), std::move(body));
    }
    QCoro::Task<Result<std::optional<QString>, NetworkFailure>> push(Meeting meeting) override {
        return Network::push(std::move(meeting), false, m_clock);
    }
    QCoro::Task<Result<ReceiptResponse, NetworkFailure>> receipt(QString receipt) override {
        return Network::receipt(std::move(receipt));
    }
    QCoro::Task<Result<Done, NetworkFailure>> cancel(QString receipt) override {
        return Network::cancel(std::move(receipt));
    }
    QCoro::Task<Result<Done, NetworkFailure>> cancelTag(QString tag) override {
        return Network::cancelTag(std::move(tag));
    }

private:
    const Clock& m_clock;
};

} // namespace

std::unique_ptr<NetworkLink> NetworkLink::internet(const Clock& clock) {
    return std::make_unique<InternetLink>(clock);
}
