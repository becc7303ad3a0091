#pragma once
// Reads many inputs in parallel: one input per thread at a time, each read itself on
// one core, and hands the results on in input order as soon as each and all before it
// are read, so that the first pages of a long PDF show at once and a pipe sees them in
// order.
#include <cstddef>
#include <functional>
#include <vector>

#include "inputs.h"
#include "scan_input.h"

namespace zenvor::cli {

struct ScanAllCalls {
    // On the reading thread as each input finishes, in any order; it may drop what no
    // later step needs (the sheet picture once it is written).
    std::function<void(std::size_t index, ScanOutcome& outcome)> scanned;
    // In input order, never two at once; the outcome is the callee's to keep.
    std::function<void(std::size_t index, ScanOutcome&& outcome)> ready;
};

void ScanAll(const std::vector<Input>& inputs, const ScanOptions& options, unsigned jobs,
             const ScanAllCalls& calls);

// Every outcome, in input order.
std::vector<ScanOutcome> ScanAll(const std::vector<Input>& inputs, const ScanOptions& options,
                                 unsigned jobs);

}  // namespace zenvor::cli
