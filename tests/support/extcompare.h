// Bit-for-bit comparison of the software extended type with the x87
// hardware over seeded random and edge operands, for every operation the
// program uses (x86 only; elsewhere there is no hardware to compare with).
#pragma once

#include <array>
#include <cstdint>
#include <string>

enum EXT_OPERATION {
    EXT_ADD,
    EXT_SUBTRACT,
    EXT_MULTIPLY,
    EXT_DIVIDE,
    EXT_NEGATE,
    EXT_FABS,
    EXT_COMPARE,      // ==, !=, <, <=, >, >= together
    EXT_FROM_INT32,
    EXT_FROM_INT64,
    EXT_FROM_UINT64,
    EXT_FROM_DOUBLE,
    EXT_TO_DOUBLE,
    EXT_TRUNC_INT32,  // TruncToInt32, the integer indefinite included
    EXT_TRUNC_INT64,  // truncation of values below 2^63 in magnitude
    EXT_OPEN_ADD,     // soft_extended::POSITIVE's operations, on positive values in its range
    EXT_OPEN_MULTIPLY,
    EXT_OPEN_COMPARE,  // < and == together
    EXT_OPEN_SPLIT,    // the whole part and the rest, of values below 2^63
    EXT_OPERATION_COUNT
};

// The operation's name as the reports print it.
const char* ExtOperationName(EXT_OPERATION operation);

struct EXT_REPORT {
    std::array<uint64_t, EXT_OPERATION_COUNT> checked{};
    std::array<uint64_t, EXT_OPERATION_COUNT> mismatched{};
    std::string first_mismatches;  // the first few, one line each, with operands and both results
};

// Whether this machine has the hardware format to compare with.
bool HardwareExtendedAvailable();

// `rounds` rounds from `seed`; each round draws one pair of operands and
// checks every operation on them (integer and double conversions draw their
// own inputs).
EXT_REPORT CompareWithHardware(uint64_t seed, uint64_t rounds);
