#!/usr/bin/env bash
# The `tavrisk` front end end to end: a phantom written by `phantom` opens in `view`, which writes the four
# pictures; a file that does not load is reported with the loader's text and a non-zero exit.
set -u
tavrisk=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data"
fail() { echo "FAIL: $*"; exit 1; }

"$tavrisk" --version | grep -q '^tavrisk ' || fail "--version"
"$tavrisk" phantom sphere "$work/sphere.vxl" --size 32 || fail "phantom"
"$tavrisk" view "$work/sphere.vxl" --out "$work/views" --size 64x48 > "$work/out.txt" || fail "view"
for name in volume transverse sagittal coronal; do
  png="$work/views/$name.png"
  [ -s "$png" ] || fail "$name.png missing"
  # PNG signature, then the IHDR width and height (64 x 48).
  [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "$name.png is not a PNG"
  [ "$(dd if="$png" bs=1 skip=16 count=8 2>/dev/null | od -An -tx1 | tr -d ' \n')" = "0000004000000030" ] \
    || fail "$name.png has the wrong size"
  grep -q "$png" "$work/out.txt" || fail "$name.png path not printed"
done

printf 'not a scan' > "$work/broken.vxl"
if "$tavrisk" view "$work/broken.vxl" --out "$work/broken" 2> "$work/err.txt"; then
  fail "a broken file was accepted"
fi
grep -q "Unable to load scan. File not supported." "$work/err.txt" || fail "the loader's text was not shown"
echo "ok"
