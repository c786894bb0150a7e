// Integers written as text in the content's descriptors.
#pragma once

#include <cstdint>
#include <string_view>

// Leading spaces, one sign, then decimal digits or hex digits after "$", "x", "X" or "0x",
// and nothing after. Decimal must fit 32 signed bits; hex may use all 32 (so "$FFFFFFFF" is
// -1). Anything else gives def.
int32_t ParseIntDef(std::string_view text, int32_t def);
