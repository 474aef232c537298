#pragma once

#include <cstddef>

// The benchmark replaces the global allocation functions to record the largest single request,
// which shows what a decode asks for.
void reset_largest_allocation();
std::size_t largest_allocation();
