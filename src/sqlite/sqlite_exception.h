#pragma once
// The one error the database layer raises: it carries a message text.
#include <stdexcept>
#include <string>

namespace zenvor {

class SqliteException : public std::runtime_error {
public:
    explicit SqliteException(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace zenvor
