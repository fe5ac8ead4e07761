#!/bin/sh
# Test signing for the update tests, made anew at build time so that nothing secret
# is committed: a test root; the test publisher, issued by the root, whose thumbprint
# the test build trusts; another publisher issued by the same root; a self-signed
# certificate that bears the test publisher's name. A small cabinet, newer than the
# built-in ones, comes unsigned and signed with each of the three.
#
#   make_test_cabinets.sh GCAB OUT_FOLDER THUMBPRINT_HEADER
set -eu
gcab=$1
out=$2
header=$3
pki=$out/pki
rm -rf "$pki"
mkdir -p "$pki"

cat >"$pki/x509.cnf" <<'CONF'
[req]
distinguished_name = dn
[dn]
[root]
basicConstraints = critical, CA:TRUE
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
[signer]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = codeSigning
subjectKeyIdentifier = hash
CONF

quiet() { "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }; }

certificate() { # name, subject, then "root" or "self"
    if [ "$3" = root ]; then
        quiet openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 3650 -config "$pki/x509.cnf" \
            -extensions root -subj "$2" -keyout "$pki/$1.key" -out "$pki/$1.crt"
    elif [ "$3" = self ]; then
        quiet openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 3650 -config "$pki/x509.cnf" \
            -extensions signer -subj "$2" -keyout "$pki/$1.key" -out "$pki/$1.crt"
    else
        quiet openssl req -new -newkey rsa:2048 -nodes -config "$pki/x509.cnf" -subj "$2" \
            -keyout "$pki/$1.key" -out "$pki/$1.csr"
        quiet openssl x509 -req -sha256 -days 3650 -in "$pki/$1.csr" -CA "$pki/root.crt" \
            -CAkey "$pki/root.key" -CAcreateserial -extfile "$pki/x509.cnf" -extensions signer \
            -out "$pki/$1.crt"
    fi
}

certificate root "/O=Quantavel Test/CN=Quantavel Test Root" root
certificate publisher "/O=Quantavel Test/CN=Quantavel Test Publisher" issued
certificate other "/O=Quantavel Test/CN=Other Test Publisher" issued
certificate self "/O=Quantavel Test/CN=Quantavel Test Publisher" self

printf 'Newer sample cabinet of the update tests\r\n' >"$pki/Update.txt"
rm -f "$out/newer.cab"
(cd "$pki" && quiet "$gcab" --create --zip "$out/newer.cab" Update.txt)
for signer in publisher other self; do
    quiet osslsigncode sign -certs "$pki/$signer.crt" -key "$pki/$signer.key" -h sha256 \
        -in "$out/newer.cab" -out "$out/newer-$signer.cab.part"
    mv "$out/newer-$signer.cab.part" "$out/newer-$signer.cab"
done

thumbprint=$(openssl x509 -in "$pki/publisher.crt" -outform DER | sha256sum | cut -c1-64 | tr a-f A-F)
printf '// Generated at build time by make_test_cabinets.sh.\n#define QV_TEST_PUBLISHER_SHA256 "%s"\n' \
    "$thumbprint" >"$header"
