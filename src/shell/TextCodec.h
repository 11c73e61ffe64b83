#pragma once
// Single-byte text of the files the program reads and writes (Windows-1252) and the
// UTF-8 text used inside the program.
#include <string>
#include <string_view>

namespace korvalin {

// Each byte one character of Windows-1252.
std::string Cp1252ToUtf8(std::string_view bytes);
// A character that Windows-1252 cannot hold becomes '?'.
std::string Utf8ToCp1252(std::string_view utf8);

}  // namespace korvalin
