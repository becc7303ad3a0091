#pragma once
// Reads many inputs in parallel: one input per thread at a time, each read itself on
// one core, results in input order.
#include <cstddef>
#include <functional>
#include <vector>

#include "inputs.h"
#include "scan_input.h"

namespace zenvor::cli {

// Called on the reading thread as each input finishes.
using OnScanned = std::function<void(std::size_t index, const ScanOutcome&)>;

std::vector<ScanOutcome> ScanAll(const std::vector<Input>& inputs, const ScanOptions& options,
                                 unsigned jobs, const OnScanned& onScanned = {});

}  // namespace zenvor::cli
