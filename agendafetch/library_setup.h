#pragma once

namespace agendafetch {

// Runs, once per process, every first-use initialisation of the C libraries that items are decoded
// with, so that it is over before any helper thread starts. Safe to call from several places; only
// the first call does the work.
void prepare_libraries();

} // namespace agendafetch
