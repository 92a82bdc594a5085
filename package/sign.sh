#!/bin/sh
# Signs the release's programs and installer in place with Authenticode (SHA-256), when a
# certificate is configured by these settings of the environment (an installer's signature
# covers its streams' names and times too, MsiDigitalSignatureEx, which Windows checks):
#   VODAVA_SIGN_PFX            the PKCS#12 file with the certificate and its private key;
#   VODAVA_SIGN_PASSWORD_FILE  the file holding its password, which osslsigncode reads itself,
#                              so that the password is on no command line and never printed;
#   VODAVA_SIGN_TIMESTAMP_URL  an RFC 3161 time-stamp server; none by default.
# Usage: sign.sh FILE...    signs each FILE; without a certificate it leaves them as they are
#        sign.sh --report   says in one line whether the packages are signed
# A configured signing that fails leaves the file as it was and fails the build.
set -eu

configured() { [ -n "${VODAVA_SIGN_PFX:-}" ]; }

if [ "${1:-}" = --report ]; then
    if configured; then
        echo "The packages are signed (Authenticode, SHA-256) with the certificate of VODAVA_SIGN_PFX."
    else
        echo "The packages are unsigned: no certificate is configured (VODAVA_SIGN_PFX, VODAVA_SIGN_PASSWORD_FILE)."
    fi
    exit 0
fi
configured || exit 0

fail() {
    echo "Signing: $1" >&2
    exit 1
}
# The build signs from folders of its own: a relative path would name another file each time.
absolute() { case "$1" in /*) return 0 ;; *) return 1 ;; esac }
[ -n "${VODAVA_SIGN_PASSWORD_FILE:-}" ] || fail "VODAVA_SIGN_PASSWORD_FILE is not set: it names the file with the certificate's password."
absolute "$VODAVA_SIGN_PFX" && absolute "$VODAVA_SIGN_PASSWORD_FILE" ||
    fail "VODAVA_SIGN_PFX and VODAVA_SIGN_PASSWORD_FILE take absolute paths."
[ -f "$VODAVA_SIGN_PFX" ] || fail "VODAVA_SIGN_PFX names no file."
[ -r "$VODAVA_SIGN_PASSWORD_FILE" ] || fail "VODAVA_SIGN_PASSWORD_FILE names no readable file."

log=$(mktemp)
trap 'rm -f "$log"' EXIT
for file in "$@"; do
    signed="$file.signed"
    rm -f "$signed"
    case "$file" in
    *.msi) metadata=-add-msi-dse ;;
    *) metadata= ;;
    esac
    if ! osslsigncode sign -pkcs12 "$VODAVA_SIGN_PFX" -readpass "$VODAVA_SIGN_PASSWORD_FILE" -h sha256 $metadata \
        -n VodAva_Velquor ${VODAVA_SIGN_TIMESTAMP_URL:+-ts "$VODAVA_SIGN_TIMESTAMP_URL"} \
        -in "$file" -out "$signed" >"$log" 2>&1; then
        cat "$log" >&2
        rm -f "$signed"
        fail "$file could not be signed."
    fi
    mv "$signed" "$file"
    echo "Signed $file"
done
