// The digit conversions against their reference versions (convertref.h),
// output for output, over seeded values: every base, fractions on and next
// to digit boundaries, the largest integers and malformed digit strings.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// RenderNumbers is held against RenderNumber in each of its bases.
enum CONV_FUNCTION { CONV_TO_INT, CONV_TO_FRACT, CONV_FROM_INT, CONV_FROM_FRACT, CONV_RENDER_BASES, CONV_FUNCTION_COUNT };

// The function's name as the reports print it.
const char* ConvFunctionName(CONV_FUNCTION function);

struct CONV_REPORT {
    std::array<uint64_t, CONV_FUNCTION_COUNT> checked{};
    std::array<uint64_t, CONV_FUNCTION_COUNT> mismatched{};
    std::string first_mismatches;  // the first few, one line each, with the input and both outputs
};

// `values` values from `seed`; each value is checked with each of the
// conversions.
CONV_REPORT CompareConversions(uint64_t seed, uint64_t values);
