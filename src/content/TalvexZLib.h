// In-memory inflate over zlib: one complete zlib stream (RFC 1950) in, its bytes out.
// zlib's failures surface as EZDecompressionError carrying zlib's code and its own text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

class EZLibError : public std::runtime_error {
public:
    EZLibError(int code, const std::string& text) : std::runtime_error(text), ErrorCode(code) {}
    int ErrorCode;
};

class EZDecompressionError : public EZLibError {
public:
    using EZLibError::EZLibError;
};

// Inflates the zlib stream at input into output (replacing its contents); input behind the
// stream's end is ignored. At most limit + 1 bytes are produced: a caller that knows how long
// the result must be passes that length and learns "too long" from limit + 1 bytes without
// inflating the rest (a few hundred stored bytes can inflate to gigabytes). Raises
// EZDecompressionError for every zlib error, including a stream that ends early.
void InflateBuffer(const void* input, uint32_t inputSize, std::vector<uint8_t>& output,
                   size_t limit = std::numeric_limits<size_t>::max() - 1);
