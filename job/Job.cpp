#include "Job.h"

const DialogSettings ModelDialog{"All model files (*.mtr, *.mtrs)|*.mtr;*.mtrs|Model file "
                                 "(*.mtr)|*.mtr|Models file (*.mtrs)|*.mtrs",
                                 "mtr"};
const DialogSettings CoordinatesDialog{
    "All coordinates file (*.txt, *.coo, *.csv, *.xyz, *.geo)|*.txt;*.coo;*.csv;*.xyz;*.geo", ""};

namespace {

void Expand(std::string& member, const PathExpander& expand)
{
    if (std::optional<std::string> absolute = expand(member))
        member = *absolute;
}

}  // namespace

void NormaliseAtStartUp(JobFields& fields, const PathExpander& expand, const LeadBytes& lead)
{
    Expand(fields.ModelFile, expand);
    Expand(fields.CoordInput, expand);
    fields.CoordOutput = ReplaceExtension(fields.CoordInput, ".csv", lead);
    Expand(fields.EntitiesInput, expand);
    fields.EntitiesOutput = ReplaceExtension(fields.EntitiesInput, ".kmz", lead);
}

const DialogSettings& DialogFor(Picker picker)
{
    return picker == Picker::ModelFile ? ModelDialog : CoordinatesDialog;
}

std::string& MemberFor(Picker picker, JobFields& fields)
{
    switch (picker) {
    case Picker::ModelFile:
        return fields.ModelFile;
    case Picker::CoordInput:
        return fields.CoordInput;
    case Picker::EntitiesInput:
        break;
    }
    return fields.EntitiesInput;
}

PickerStart PickerStartFor(std::string_view member, const LeadBytes& lead)
{
    PickerStart start{DirectoryPart(member, lead), NamePart(member, lead)};
    // The dialog drops one trailing "\" from the initial directory unless a ":" stands before it.
    std::string& dir = start.directory;
    if (dir.size() >= 2 && dir.back() == '\\' && !IsTrailByte(dir, dir.size() - 1, lead) && dir[dir.size() - 2] != ':')
        dir.pop_back();
    return start;
}

void ApplyPick(Picker picker, JobFields& fields, const std::string& chosen, const LeadBytes& lead)
{
    MemberFor(picker, fields) = chosen;
    if (picker == Picker::CoordInput)
        fields.CoordOutput = DeriveCoordOutput(chosen, lead);
    else if (picker == Picker::EntitiesInput)
        fields.EntitiesOutput = ReplaceExtension(chosen, ".kmz", lead);
}
