/*
 * Holds the state the decimal routines share: the working precision, the abort key text, the error
 * text, the cache of constants, and two callbacks the host sets. Without a key callback,
 * AbortKeyPressed is false; without a tone callback, SoundToneLow does nothing.
 */
#include <utility>

#include "decimal/decimal.h"
#include "decimal/internal.h"

int16_t DecimalPrecision = 30;
std::string AbortKey = "\x1b";
std::string EmptyText = "";
std::string DecimalErrorText = "error! ";
std::array<std::string, kDecimalSlotCount> DecimalConstants;

namespace {
std::function<std::string()> take_key_hook;
std::function<void()> tone_low_hook;
}  // namespace

void DecimalSetKeyHook(std::function<std::string()> take_key) { take_key_hook = std::move(take_key); }

void DecimalSetToneLowHook(std::function<void()> tone_low) { tone_low_hook = std::move(tone_low); }

bool AbortKeyPressed() {
  if (!take_key_hook) return false;
  const std::string key = take_key_hook();
  return !key.empty() && key == AbortKey;
}

void SoundToneLow() {
  if (tone_low_hook) tone_low_hook();
}
