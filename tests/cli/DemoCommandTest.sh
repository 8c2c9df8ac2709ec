#!/usr/bin/env bash
# `tavrisk demo` end to end: the road against the in-process demo store writes the four views and a picture
# of each page, printing the download's progress; the same road against the demo store running as a
# process of its own (`--service`), with the account given in the environment. No line of either run holds
# the password, the e-mail address, a token or an address with a query.
set -u
tavrisk=$1
work=$(mktemp -d)
store=0
store2=0
trap '[ "$store" -gt 0 ] && kill "$store" 2>/dev/null; [ "$store2" -gt 0 ] && kill "$store2" 2>/dev/null; rm -rf "$work"' EXIT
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

# An account with a second factor: the code by SMS (the default), from TAVRISK_CODE.
"$tavrisk" demo-store --second-factor > "$work/store2.txt" 2> "$work/store2-err.txt" &
store2=$!
for _ in $(seq 1 200); do [ "$(wc -l < "$work/store2.txt")" -ge 4 ] && break; sleep 0.05; done
[ "$(wc -l < "$work/store2.txt")" -ge 4 ] || fail "the demo store with a second factor did not start"
url2=$(sed -n 1p "$work/store2.txt")
code=$(sed -n 4p "$work/store2.txt")
TAVRISK_EMAIL="$email" TAVRISK_PASSWORD="$(sed -n 3p "$work/store2.txt")" TAVRISK_CODE="$code" \
  "$tavrisk" demo --service "$url2" --out "$work/second" > "$work/out.txt" 2> "$work/err.txt" < /dev/null \
  || fail "demo --service through a second factor by SMS"
pictures_ok "$work/second"
grep -q "Choosing the code by SMS" "$work/out.txt" || fail "the SMS factor was not chosen"
grep -q "Second factor: code sent" "$work/out.txt" || fail "the code was not sent"
if grep -qF -- "$code" "$work/out.txt" "$work/err.txt"; then fail "a line holds the code"; fi

# The same account without a code to give: the road says where it stopped.
TAVRISK_EMAIL="$email" TAVRISK_PASSWORD="$(sed -n 3p "$work/store2.txt")" \
  "$tavrisk" demo --service "$url2" --out "$work/nocode" > "$work/out.txt" 2> "$work/err.txt" < /dev/null \
  && fail "a sign-in without its code went on"
grep -q "the sign-in stops at the second factor: no code given" "$work/err.txt" \
  || fail "the missing code was not named"
# A wrong code is refused by the service, and said so.
TAVRISK_EMAIL="$email" TAVRISK_PASSWORD="$(sed -n 3p "$work/store2.txt")" TAVRISK_CODE="000000" \
  "$tavrisk" demo --service "$url2" --out "$work/badcode" > "$work/out.txt" 2> "$work/err.txt" < /dev/null \
  && fail "a wrong code was accepted"
grep -q "the library did not open: \"Invalid Credentials\"" "$work/err.txt" || fail "the refused code was not named"
# A factor the road does not know.
TAVRISK_EMAIL="$email" TAVRISK_PASSWORD="$(sed -n 3p "$work/store2.txt")" TAVRISK_CODE="$code" \
  TAVRISK_FACTOR=letter "$tavrisk" demo --service "$url2" --out "$work/badfactor" > "$work/out.txt" \
  2> "$work/err.txt" < /dev/null && fail "an unknown factor went on"
grep -q "TAVRISK_FACTOR" "$work/err.txt" || fail "the unknown factor was not named"
echo "ok"
