#pragma once

#include "JobFields.h"
#include "PathText.h"

#include <string>
#include <string_view>

// Expands the default paths against the current directory and derives the two outputs.
// A path whose absolute form does not fit keeps its text.
void NormaliseAtStartUp(JobFields& fields, const PathExpander& expand, const LeadBytes& lead);

// The three "Select file" buttons.
enum class Picker { ModelFile, CoordInput, EntitiesInput };

struct DialogSettings {
    const char* filter;            // entries as "text|patterns|text|patterns"
    const char* defaultExtension;  // empty: none
};

extern const DialogSettings ModelDialog;
extern const DialogSettings CoordinatesDialog;

const DialogSettings& DialogFor(Picker picker);
std::string& MemberFor(Picker picker, JobFields& fields);

// The initial directory and name a picker opens with, from the member's current text.
struct PickerStart {
    std::string directory;
    std::string name;
};
PickerStart PickerStartFor(std::string_view member, const LeadBytes& lead);

// Stores a chosen file in the picker's member and derives what depends on it.
void ApplyPick(Picker picker, JobFields& fields, const std::string& chosen, const LeadBytes& lead);
