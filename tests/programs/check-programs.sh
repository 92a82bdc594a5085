#!/bin/sh
# Checks the built programs as Windows reads them: every DLL they import is one that Windows
# loads from System32 whatever lies beside them (a KnownDLL, or the side-by-side common
# controls), their stack protection is linked in, and their embedded manifests say what they must.
# Usage: check-programs.sh OBJDUMP WINDRES FRONT_END CONVERTER FRONT_END_MANIFEST
set -u
objdump="$1" windres="$2" front_end="$3" converter="$4" front_end_manifest="$5"
. "$(dirname "$0")/../checks.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The values of HKLM\System\CurrentControlSet\Control\Session Manager\KnownDLLs on Windows 10
# and 11 (both list the same DLLs of a program's own bitness), and ntdll.dll, which the system
# maps into every process before the program. A KnownDLL is always System32's; any other DLL is
# looked for in the program's folder first.
known_dlls="advapi32.dll clbcatq.dll combase.dll comdlg32.dll coml2.dll difxapi.dll gdi32.dll gdiplus.dll
imagehlp.dll imm32.dll kernel32.dll msctf.dll msvcrt.dll normaliz.dll nsi.dll ntdll.dll ole32.dll oleaut32.dll
psapi.dll rpcrt4.dll sechost.dll setupapi.dll shcore.dll shell32.dll shlwapi.dll user32.dll wldap32.dll ws2_32.dll"
# comctl32.dll version 6 is the side-by-side assembly that the front end's manifest names,
# loaded from the WinSxS store.
side_by_side="comctl32.dll"

imports() { "$objdump" -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr A-Z a-z; }

# The RT_MANIFEST resource's text, as windres reads it from the file and writes it as an RC
# string block.
manifest() {
    "$windres" -i "$1" -O rc | awk '
        /^1 24 / { inside = 1; next }
        inside && /^END/ { exit }
        inside && /^[[:space:]]*"/ {
            sub(/^[[:space:]]*"/, ""); sub(/"[[:space:]]*$/, "")
            gsub(/""/, "\""); gsub(/\\n/, "\n"); printf "%s", $0
        }'
}

for program in "$front_end" "$converter"; do
    name=$(basename "$program")
    imports "$program" >"$work/imports"
    [ -s "$work/imports" ] || bad "$name: no imports read"
    while read -r dll; do
        case " $(echo $known_dlls) $side_by_side " in
        *" $dll "*) ok "$name imports $dll" ;;
        *) bad "$name imports $dll, which Windows would look for beside the program first" ;;
        esac
    done <"$work/imports"
    # The guard's failure handler is linked only where a protected function calls it, and the
    # release is stripped of symbols: its message is the sign.
    check "$name has stack protection" grep -q "stack smashing detected" "$program"
done

check "the converter's sections lie on page boundaries in its file" \
    sh -c '"$1" -p "$2" | grep -q "^FileAlignment[[:space:]]*0*1000$"' - "$objdump" "$converter"

manifest "$front_end" >"$work/front-end.manifest"
check "the front end's manifest is ui/VodAva_Velquor.manifest" cmp "$work/front-end.manifest" "$front_end_manifest"
has() { grep -qF -- "$2" "$1"; }
check "the front end asks for common controls 6.0.0.0 of any architecture and language" has "$work/front-end.manifest" \
    'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"
                        processorArchitecture="*" publicKeyToken="6595b64144ccf1df" language="*"/>'
for absent in requestedExecutionLevel dpiAware dpiAwareness; do
    refused "the front end's manifest has no $absent" has "$work/front-end.manifest" "$absent"
done

manifest "$converter" >"$work/converter.manifest"
check "the converter runs as its invoker, never virtualized" has "$work/converter.manifest" \
    '<requestedExecutionLevel level="asInvoker" uiAccess="false"/>'
for os in "35138b9a-5d96-4fbd-8e2d-a2440225f93a 7" "4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38 8" \
    "1f676c76-80e1-4239-95bb-83d0f6d0da78 8.1" "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a 10 and 11"; do
    check "the converter supports Windows ${os#* }" has "$work/converter.manifest" "<supportedOS Id=\"{${os%% *}}\"/>"
done
checks_end
