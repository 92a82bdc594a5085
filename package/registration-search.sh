#!/bin/sh
# Makes the installer OUTPUT register the reference converter only where this user has no
# Velquor.exe of another program's: wixl writes no registry search of a key's default value,
# none in the 64-bit view, no file search and no condition of a component, so they are added to
# the built package here, with msibuild. At install (AppSearch, before anything is removed):
#   USER_CONVERTER        App Paths\Velquor.exe under HKEY_CURRENT_USER
#   MACHINE_CONVERTER     under HKEY_LOCAL_MACHINE, the 32-bit view (a 32-bit installer's)
#   MACHINE_CONVERTER_64  under HKEY_LOCAL_MACHINE, the 64-bit view
#   OWN_CONVERTER         the converter that an installed VodAva_Velquor has in the default
#                         folder, the one an upgrade is about to replace
# The component ConverterRegistration (VodAva_Velquor.wxs) writes the user's value where the
# user's value already names OWN_CONVERTER (an earlier install registered it: an upgrade
# keeps it), or where the user has none and either the machine has none or REGISTER_CONVERTER=1
# asks for it. A component not installed writes nothing and so removes nothing: a value that
# the user or another program set stays through install, repair, upgrade and removal.
# Usage: registration-search.sh OUTPUT
set -eu
output="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

key='Software\Microsoft\Windows\CurrentVersion\App Paths\Velquor.exe'
condition='(OWN_CONVERTER AND USER_CONVERTER ~= OWN_CONVERTER) OR (NOT USER_CONVERTER AND (REGISTER_CONVERTER = "1" OR (NOT MACHINE_CONVERTER AND NOT MACHINE_CONVERTER_64)))'
properties='USER_CONVERTER;MACHINE_CONVERTER;MACHINE_CONVERTER_64;OWN_CONVERTER;REGISTER_CONVERTER'

# One row of a table's text (IDT): the fields, separated by tabs.
row() {
    line=$1
    shift
    for field in "$@"; do line="$line	$field"; done
    printf '%s\r\n' "$line"
}
{
    row Property Signature_
    row s72 s72
    row AppSearch Property Signature_
    row USER_CONVERTER UserConverter
    row MACHINE_CONVERTER MachineConverter
    row MACHINE_CONVERTER_64 MachineConverter64
    row OWN_CONVERTER OwnConverter
} >"$work/AppSearch.idt"
# Root 1 is HKEY_CURRENT_USER, 2 HKEY_LOCAL_MACHINE; type 2 the value as it is, 16 the 64-bit
# view; no name, the key's default value.
{
    row Signature_ Root Key Name Type
    row s72 i2 s255 S255 I2
    row RegLocator Signature_
    row UserConverter 1 "$key" "" 2
    row MachineConverter 2 "$key" "" 2
    row MachineConverter64 2 "$key" "" 18
} >"$work/RegLocator.idt"
{
    row Signature FileName MinVersion MaxVersion MinSize MaxSize MinDate MaxDate Languages
    row s72 s255 S20 S20 I4 I4 I4 I4 S255
    row Signature Signature
    row OwnConverter Velquor.exe "" "" "" "" "" "" ""
} >"$work/Signature.idt"
{
    row Signature_ Parent Path Depth
    row s72 S72 S255 I2
    row DrLocator Signature_ Parent Path
    row OwnConverter "" '[LocalAppDataFolder]Programs\VodAva_Velquor\bin\win32' 0
} >"$work/DrLocator.idt"

secure=$(msiinfo export "$output" Property | sed -n 's/^SecureCustomProperties\t\(.*\)\r\{0,1\}$/\1/p')
msibuild "$output" -i "$work/AppSearch.idt" -i "$work/RegLocator.idt" -i "$work/Signature.idt" -i "$work/DrLocator.idt"
# At 50, after FindRelatedProducts and before costing, as in Windows Installer's own sequences.
for sequence in InstallUISequence InstallExecuteSequence; do
    msibuild "$output" -q "INSERT INTO \`$sequence\` (\`Action\`, \`Sequence\`) VALUES ('AppSearch', 50)"
done
msibuild "$output" -q "UPDATE \`Component\` SET \`Condition\` = '$condition' WHERE \`Component\` = 'ConverterRegistration'"
msibuild "$output" -q "UPDATE \`Property\` SET \`Value\` = '${secure:+$secure;}$properties' WHERE \`Property\` = 'SecureCustomProperties'"
[ "$(msiinfo export "$output" Component | grep -c -F "	$condition	")" -eq 1 ] ||
    { echo "registration-search.sh: $output has no component ConverterRegistration to condition." >&2; exit 1; }
