// Feeds arbitrary bytes to every request decoder a server runs on a body from the network, and
// checks that whatever decodes also passes the record checks and survives its own encoding
// unchanged, so a body the server accepted can never be stored in a form it would refuse.
#include "net/api/meeting_record_check.h"
#include "net/api/server_requests.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

template <typename Request>
void roundTrip(const QByteArray& body) {
    const auto decoded = Request::decode(body);
    if (!decoded)
        return;
    const auto again = Request::decode(decoded.value().encode());
    if (!again || !(again.value() == decoded.value()))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (const auto snapshot = SnapshotRequest::decode(body)) {
        for (const Meeting& meeting : snapshot.value().events) {
            if (MeetingRecordCheck::problem(meeting))
                std::abort();
        }
        const auto again = SnapshotRequest::decode(snapshot.value().encode());
        if (!again || !Meeting::identical(again.value().events, snapshot.value().events))
            std::abort();
    }
    if (const auto ack = AckRequest::decode(body)) {
        if (!MeetingRecordCheck::validId(ack.value().id))
            std::abort();
    }
    roundTrip<AckRequest>(body);
    roundTrip<TestRequest>(body);
    roundTrip<PushoverHandOver>(body);
    return 0;
}
