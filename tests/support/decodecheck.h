// Test-only check of the input decoder's contract, over a whole byte stream
// decoded as the terminal backend decodes it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "term/keydecode.h"

// Whether a decoded key is a pair the keyboard layer can deliver: a
// character with no scan code, or a zero character with a scan code.
bool IsValidKey(const PC_KEY& key);

// Decode bytes to their end and check each call: every byte taken or
// something ended, only valid keys, the same results whether the bytes come
// one at a time or all at once and whether the wait for more runs out
// anywhere but after an ESC, and no key from inside a sequence, a string or
// a paste. Empty when the contract held, else what broke it. The keys
// decoded are appended to keys when it is given.
std::string CheckDecoding(std::span<const uint8_t> bytes, const DECODER_PROFILE& profile,
                          std::vector<PC_KEY>* keys = nullptr);

// Where no key may end: every byte of a string or a paste, of a mouse report,
// and of a CSI or SS3 sequence but its final byte (the ESC that starts one
// excepted), in the terminal family's forms. Scanned independently of the decoder.
std::vector<bool> InsideSequences(std::span<const uint8_t> bytes, TERM_FAMILY family);
