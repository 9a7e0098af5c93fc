// Reading a small file the user named (a walkthrough): it must be a regular
// file of bounded size, found out before it is opened for reading, so a
// FIFO cannot hang the reader and a device is never opened.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace vellumark {

// The whole file, or nullopt with `error` saying why not.
std::optional<std::string> ReadSmallFile(const std::string& path, std::size_t max_bytes,
                                         std::string& error);

}  // namespace vellumark
