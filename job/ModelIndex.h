#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The model index field: a spin field from 1 to 100 in steps of 1.
inline constexpr int ModelIndexMin = 1;
inline constexpr int ModelIndexMax = 100;

// The text read as a signed 32-bit integer: leading blanks, one optional sign, then decimal
// digits, or hexadecimal ones after "$", "x" or "0x". Nothing when it does not read so.
std::optional<std::int32_t> ParseModelIndex(std::wstring_view text);

// The field's value: the number its text holds, or the minimum when it holds none.
std::int32_t ReadModelIndex(std::wstring_view text);

// The text the field shows after losing the focus, or nothing when it keeps its text.
std::optional<std::wstring> PinnedModelIndex(std::wstring_view text);

// The text after one Up (+1) or Down (-1) step.
std::wstring StepModelIndex(std::wstring_view text, int delta);

enum class KeyDecision { Accept, Swallow, SwallowWithBeep };

// What the field does with a typed character.
KeyDecision DecideModelIndexKey(wchar_t key, wchar_t decimalSeparator);
