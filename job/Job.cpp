#include "Job.h"

#include <cstdlib>
#include <utility>

const DialogSettings ModelDialog{
    L"All model files (*.mtr, *.mtrs)|*.mtr;*.mtrs|Model file (*.mtr)|*.mtr|Models file (*.mtrs)|*.mtrs", L"mtr"};
const DialogSettings CoordinatesDialog{
    L"All coordinates file (*.txt, *.coo, *.csv, *.xyz, *.geo)|*.txt;*.coo;*.csv;*.xyz;*.geo", L""};

namespace {

void Expand(std::wstring& member, const PathExpander& expand)
{
    if (std::optional<std::wstring> absolute = expand(member))
        member = std::move(*absolute);
}

}  // namespace

void NormaliseAtStartUp(JobFields& fields, const PathExpander& expand)
{
    Expand(fields.ModelFile, expand);
    Expand(fields.CoordInput, expand);
    fields.CoordOutput = ReplaceExtension(fields.CoordInput, L".csv");
    Expand(fields.EntitiesInput, expand);
    fields.EntitiesOutput = ReplaceExtension(fields.EntitiesInput, L".kmz");
}

const DialogSettings& DialogFor(Picker picker)
{
    return picker == Picker::ModelFile ? ModelDialog : CoordinatesDialog;
}

std::wstring& MemberFor(Picker picker, JobFields& fields)
{
    switch (picker) {
    case Picker::ModelFile:
        return fields.ModelFile;
    case Picker::CoordInput:
        return fields.CoordInput;
    case Picker::EntitiesInput:
        return fields.EntitiesInput;
    }
    // A picker outside the enumeration.
    std::abort();
}

PickerStart PickerStartFor(std::wstring_view member)
{
    PickerStart start{DirectoryPart(member), NamePart(member)};
    // The dialog drops one trailing "\" from the initial directory unless a ":" stands before it.
    std::wstring& dir = start.directory;
    if (dir.size() >= 2 && dir.back() == L'\\' && dir[dir.size() - 2] != L':')
        dir.pop_back();
    return start;
}

void ApplyPick(Picker picker, JobFields& fields, const std::wstring& chosen)
{
    MemberFor(picker, fields) = chosen;
    if (picker == Picker::CoordInput)
        fields.CoordOutput = DeriveCoordOutput(chosen);
    else if (picker == Picker::EntitiesInput)
        fields.EntitiesOutput = ReplaceExtension(chosen, L".kmz");
}
