// Properties: a text that reads as a number reads the same when written back in decimal;
// stepping and pinning always give a decimal text inside 1 to 100.
#include "FuzzText.h"
#include "platform/DecimalText.h"
#include "job/ModelIndex.h"

#include <cstdlib>
#include <string>

namespace {

void CheckInRange(const std::wstring& shown)
{
    std::optional<std::int32_t> value = ParseModelIndex(shown);
    if (!value || *value < ModelIndexMin || *value > ModelIndexMax || DecimalText(*value) != shown)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    std::wstring text = Utf16Units(data, size);
    std::optional<std::int32_t> value = ParseModelIndex(text);
    if (ReadModelIndex(text) != value.value_or(ModelIndexMin))
        std::abort();
    if (value && ParseModelIndex(DecimalText(*value)) != value)
        std::abort();
    CheckInRange(StepModelIndex(text, +1));
    CheckInRange(StepModelIndex(text, -1));
    std::optional<std::wstring> pinned = PinnedModelIndex(text);
    if (pinned)
        CheckInRange(*pinned);
    bool outside = value && (*value < ModelIndexMin || *value > ModelIndexMax);
    if (pinned.has_value() != outside)
        std::abort();
    return 0;
}
