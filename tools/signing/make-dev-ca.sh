#!/usr/bin/env bash
# Makes the development signing CA and its two code-signing identities in the given folder.
# Keys stay in the build tree; they are never committed.
#   make-dev-ca.sh <folder> <name of identity 1> <name of identity 2>
set -euo pipefail
dir=$1
name1=$2
name2=$3
mkdir -p "$dir"
chmod 700 "$dir"
cd "$dir"
[ -s ca.pem ] && [ -s code.pem ] && [ -s service.pem ] && exit 0

cat > ext.cnf <<'CNF'
[signer]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = codeSigning
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
CNF

umask 077
openssl req -x509 -new -newkey rsa:3072 -nodes -sha256 -days 3650 -keyout ca.key -out ca.pem \
    -subj "/O=Voxidra Development/CN=Voxidra Development Signing CA" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
    >/dev/null 2>&1

issue() {
    local file=$1 cn=$2
    openssl req -new -newkey rsa:3072 -nodes -sha256 -keyout "$file.key" -out "$file.csr" \
        -subj "/O=Voxidra Development/CN=$cn" >/dev/null 2>&1
    openssl x509 -req -in "$file.csr" -CA ca.pem -CAkey ca.key -CAcreateserial -sha256 -days 3650 \
        -extfile ext.cnf -extensions signer -out "$file.pem" >/dev/null 2>&1
    rm -f "$file.csr"
}
issue code "$name1"
issue service "$name2"
chmod 644 ca.pem code.pem service.pem
