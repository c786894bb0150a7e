// Text from outside (option values, program and archive paths, record names) on its way into a
// message: a terminal acts on control bytes, so they are shown as \xHH and never reach it raw.
#pragma once

#include <string>
#include <string_view>

std::string PrintableText(std::string_view text);
