#pragma once

#include "JobFields.h"
#include "PathText.h"
#include "platform/WindowsPathText.h"

#include <string>
#include <string_view>

// Expands the default paths against the current directory and derives the two outputs.
// A path whose absolute form does not fit keeps its text.
void NormaliseAtStartUp(JobFields& fields, const PathExpander& expand);

// The three "Select file" buttons.
enum class Picker { ModelFile, CoordInput, EntitiesInput };

struct DialogSettings {
    const wchar_t* filter;            // entries as "text|patterns|text|patterns"
    const wchar_t* defaultExtension;  // empty: none
};

extern const DialogSettings ModelDialog;
extern const DialogSettings CoordinatesDialog;

const DialogSettings& DialogFor(Picker picker);
std::wstring& MemberFor(Picker picker, JobFields& fields);

// The initial directory and name a picker opens with, from the member's current text.
struct PickerStart {
    std::wstring directory;
    std::wstring name;
};
PickerStart PickerStartFor(std::wstring_view member);

// Stores a chosen file in the picker's member and derives what depends on it.
void ApplyPick(Picker picker, JobFields& fields, const std::wstring& chosen);
