// In-memory inflate over zlib: one complete zlib stream (RFC 1950) in, its bytes out.
// zlib's failures surface as EZDecompressionError carrying zlib's code and its own text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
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

// Inflates the zlib stream at input through piece, handing each filled piece (and the last,
// shorter one) to take; returns the bytes produced. As with InflateBuffer, at most limit + 1
// bytes are produced and every zlib error raises EZDecompressionError, possibly after some
// pieces were taken: take must hold what it gets as provisional until the call returns.
size_t InflatePieces(const void* input, uint32_t inputSize, std::span<uint8_t> piece, size_t limit,
                     const std::function<void(std::span<const uint8_t>)>& take);
