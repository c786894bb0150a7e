/*
 * Reads four environment variables as views of the environment's own strings, valid until those
 * variables change; unset ones read as empty.
 */
#include "platform/TerminalIdentity.h"

#include <cstdlib>

namespace {

std::string_view Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

}  // namespace

TTerminalIdentity ProcessTerminalIdentity()
{
    return {Environment("TERM"), Environment("TERM_PROGRAM"), Environment("VTE_VERSION"),
            Environment("ALACRITTY_WINDOW_ID")};
}
