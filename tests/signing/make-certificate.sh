#!/bin/sh
# Makes a throw-away code-signing certificate for the 32-bit stage: a CA, a leaf it issued
# with the code-signing usage, the leaf and its key as a PKCS#12 file with a random password
# in a file of its own, and a second CA that issued nothing.
# Usage: make-certificate.sh FOLDER
set -eu
out="$1"
rm -rf "$out"
mkdir -p "$out"
cd "$out"
umask 077
quietly() { "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }; }

for ca in ca other-ca; do
    quietly openssl req -x509 -newkey rsa:2048 -nodes -keyout "$ca.key" -out "$ca.pem" -days 2 \
        -subj "/CN=VodAva_Velquor test $ca" -addext basicConstraints=critical,CA:TRUE \
        -addext keyUsage=critical,keyCertSign,cRLSign
done
cat >leaf.ext <<'END'
basicConstraints=critical,CA:FALSE
keyUsage=critical,digitalSignature
extendedKeyUsage=codeSigning
END
quietly openssl req -newkey rsa:2048 -nodes -keyout leaf.key -out leaf.csr -subj "/CN=VodAva_Velquor test signer"
quietly openssl x509 -req -in leaf.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -extfile leaf.ext -out leaf.pem
openssl rand -hex 24 >password
quietly openssl pkcs12 -export -inkey leaf.key -in leaf.pem -certfile ca.pem -passout file:password -out leaf.pfx
rm -f leaf.key leaf.csr ca.key other-ca.key
