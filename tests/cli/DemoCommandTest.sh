#!/usr/bin/env bash
# `tavrisk demo` end to end: the road against the in-process demo store writes the four views and a picture
# of each page, printing the download's progress; the same road against the demo store running as a
# process of its own (`--service`), with the account given in the environment. No line of either run holds
# the password, the e-mail address, a token or an address with a query.
set -u
tavrisk=$1
work=$(mktemp -d)
store=0
trap '[ "$store" -gt 0 ] && kill "$store" 2>/dev/null; rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data"
fail() { echo "FAIL: $*"; [ -f "$work/out.txt" ] && cat "$work/out.txt" "$work/err.txt"; exit 1; }

pictures_ok() {
  for name in volume transverse sagittal coronal; do
    png="$1/$name.png"
    [ -s "$png" ] || fail "$name.png missing"
    [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "$name.png is not a PNG"
    grep -q "$png" "$work/out.txt" || fail "$name.png path not printed"
  done
}

"$tavrisk" demo --out "$work/views" --screenshots "$work/pages" > "$work/out.txt" 2> "$work/err.txt" \
  || fail "demo"
pictures_ok "$work/views"
for page in signin library viewer; do
  [ -s "$work/pages/$page.png" ] || fail "no picture of the $page page"
done
grep -q "Download: 100% - Extracting files" "$work/out.txt" || fail "no progress reaching 100%"
grep -Eq "Download: [1-9][0-9]?% - " "$work/out.txt" || fail "no progress on the way"
grep -q "the package is removed" "$work/out.txt" || fail "the package was not removed"
grep -q "^Row: Downloaded" "$work/out.txt" || fail "the row does not read Downloaded"
grep -q "Viewer: the scan is shown" "$work/out.txt" || fail "the viewer did not show the scan"
[ ! -d "$work/data/tavrisk/Downloads" ] \
  || fail "the demo wrote into the app's data folder"

# The demo store as a process of its own, and the road against it.
"$tavrisk" demo-store > "$work/store.txt" 2> "$work/store-err.txt" &
store=$!
for _ in $(seq 1 200); do [ "$(wc -l < "$work/store.txt")" -ge 3 ] && break; sleep 0.05; done
[ "$(wc -l < "$work/store.txt")" -ge 3 ] || fail "the demo store did not start"
url=$(sed -n 1p "$work/store.txt")
email=$(sed -n 2p "$work/store.txt")
password=$(sed -n 3p "$work/store.txt")
case "$url" in http://127.0.0.1:*) ;; *) fail "the demo store is not on 127.0.0.1: $url" ;; esac
TAVRISK_EMAIL="$email" TAVRISK_PASSWORD="$password" \
  "$tavrisk" demo --service "$url" --out "$work/remote" > "$work/out.txt" 2> "$work/err.txt" < /dev/null \
  || fail "demo --service"
pictures_ok "$work/remote"
grep -q "Service: $url" "$work/out.txt" || fail "the service address was not named"
for secret in "$password" "$email"; do
  if grep -qF -- "$secret" "$work/out.txt" "$work/err.txt"; then fail "a line holds the account"; fi
done
if grep -Eq "Bearer|access_token|https?://[^ ]*\?" "$work/out.txt" "$work/err.txt"; then
  fail "a line holds a token or an address with a query"
fi

# A wrong password ends the road at the sign-in, with a non-zero exit.
TAVRISK_EMAIL="$email" TAVRISK_PASSWORD="wrong" \
  "$tavrisk" demo --service "$url" --out "$work/refused" > "$work/out.txt" 2> "$work/err.txt" < /dev/null \
  && fail "a wrong password was accepted"
grep -q "the library did not open: \"Invalid Credentials\"" "$work/err.txt" || fail "the refused sign-in was not named"
echo "ok"
