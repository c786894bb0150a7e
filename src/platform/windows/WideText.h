// UTF-8, the program's own text, to and from UTF-16, which Windows takes for paths and reasons.
#pragma once

#include <string>

std::wstring WideFromUtf8(const std::string& text);
std::string Utf8FromWide(const wchar_t* text, size_t length);
