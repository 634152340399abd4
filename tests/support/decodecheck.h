// Test-only check of the input decoder's contract, over a whole byte stream
// decoded as the terminal backend decodes it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/keydecode.h"

// Whether a decoded key is a pair the keyboard layer can deliver: a
// character with no scan code, or a zero character with a scan code.
bool IsValidKey(const PC_KEY& key);

// Decode bytes to their end, waiting out every partial sequence, and check
// each call: progress on every key, no partial result once the wait is over,
// only valid keys, and the same result whatever chunks the bytes arrive in.
// Empty when the contract held, else what broke it. The keys decoded are
// appended to keys when it is given.
std::string CheckDecoding(std::span<const uint8_t> bytes, const DECODER_PROFILE& profile,
                          std::vector<PC_KEY>* keys = nullptr);
