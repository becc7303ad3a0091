#pragma once
// --annotate: one result picture per input in a folder, never two under one name.
#include <optional>
#include <string>
#include <vector>

#include "cli_usage.h"
#include "platform/stores/atomic_file.h"
#include "inputs.h"
#include "scan_input.h"

namespace zenvor::cli {

// A file name per input, in input order: the file's stem ("-page-N" for a page,
// "cameraN" for a camera) with ".png", and "-2", "-3" ... before it when an earlier
// input took the name (inputs from different folders, a.png beside a.jpg).
std::vector<std::string> AnnotationNames(const std::vector<Input>& inputs);

// Why `folder` cannot take the pictures (it is a file, cannot be made); nothing when it
// can. Makes the folder when it is missing.
std::optional<Refusal> PrepareAnnotationFolder(const std::string& folder);

// Readable by all, as pictures a user makes usually are.
inline constexpr mode_t kAnnotationMode = 0644;

// Writes the read sheet's result picture whole or not at all (an earlier picture of the
// name stays as it was when the write fails); the failure says why, with the path.
// Nothing is written for an input that was not read.
IoResult WriteAnnotation(const std::string& folder, const std::string& name, const ScanOutcome& outcome);

}  // namespace zenvor::cli
