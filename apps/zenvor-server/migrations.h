#pragma once
// The store's schema as numbered steps. A database records the last step it
// took; opening brings it up to this server's last step, and one from a newer
// server is refused with the reason rather than read wrongly.
#include <stdexcept>

#include "engine.h"

namespace zenvor::server {

// The schema version this server writes.
int latestSchemaVersion();

class NewerSchemaError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Takes the steps the database lacks, each with its version mark, in one
// transaction that every other server on the database waits for. Returns the
// version found before. Throws NewerSchemaError for a database past
// latestSchemaVersion().
int migrate(sql::Engine& engine);

}  // namespace zenvor::server
