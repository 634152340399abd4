// What the environment says about the terminal: the key log named by
// TERVAN_KEYLOG, and the checks of the standard streams and of TERM that
// come before terminfo is asked.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "term/keydecode.h"

// Standard input and output are a terminal, and TERM names a full-screen
// one. False, with a message for the user, otherwise.
bool CheckTerminalName(std::string& error);
// Open the key log if TERVAN_KEYLOG names one. False, with the reason, when
// it is named but cannot be used.
bool OpenKeyLog(std::string& error);
void CloseKeyLog();
// Note the bytes the decoder took; when they complete a key, a dropped
// sequence or a paste, write them to the key log with what they gave.
void LogKey(std::span<const uint8_t> bytes, const DECODED& decoded);
