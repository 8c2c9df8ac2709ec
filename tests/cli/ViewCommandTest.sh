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

# A crop box and a value window change the 3D view and nothing else; bad values are refused with 2.
same() { cmp -s "$1" "$2"; }
"$tavrisk" view "$work/sphere.vxl" --out "$work/cropped" --size 64x48 --crop 0,0.5,0,1,0,1 > /dev/null \
  || fail "view --crop"
"$tavrisk" view "$work/sphere.vxl" --out "$work/windowed" --size 64x48 --window 0.5,0.6 > /dev/null \
  || fail "view --window"
same "$work/views/volume.png" "$work/cropped/volume.png" && fail "--crop left the 3D view as it was"
same "$work/views/volume.png" "$work/windowed/volume.png" && fail "--window left the 3D view as it was"
same "$work/views/sagittal.png" "$work/cropped/sagittal.png" || fail "--crop changed a slice view"
"$tavrisk" view "$work/sphere.vxl" --out "$work/whole" --size 64x48 --crop 0,1,0,1,0,1 --window 0,1 > /dev/null \
  || fail "view with the default crop and window"
same "$work/views/volume.png" "$work/whole/volume.png" || fail "the whole box and window changed the 3D view"
for bad in "--crop 0,0.5,0,1,0" "--crop 0,0.5,0,1,0,1,1" "--crop 0.6,0.5,0,1,0,1" "--crop 0,1.5,0,1,0,1" \
           "--crop a,1,0,1,0,1" "--window 0.5" "--window 0.6,0.5" "--window 0,nan" "--window -1,1"; do
  # shellcheck disable=SC2086
  "$tavrisk" view "$work/sphere.vxl" --out "$work/bad" $bad > /dev/null 2> "$work/err.txt"
  [ $? -eq 2 ] || fail "'$bad' was not refused"
  grep -q "tavrisk view: --" "$work/err.txt" || fail "'$bad' was refused without saying why"
done

# The viewer's controls, moved as a touch would move them: each changes the 3D view; values outside a
# control's range are refused. The ramp rises along x, so that a turn shows.
"$tavrisk" phantom ramp "$work/ramp.vxl" --size 32 > /dev/null || fail "phantom ramp"
"$tavrisk" view "$work/ramp.vxl" --out "$work/ramp" --size 64x48 > /dev/null || fail "view ramp"
for flags in "--orbit 90,0" "--orbit 0,45" "--zoom 0.5" "--opacity 0.3" "--brightness 0.4" "--contrast -0.5"; do
  dir="$work/flags-${flags// /}"
  # shellcheck disable=SC2086
  "$tavrisk" view "$work/ramp.vxl" --out "$dir" --size 64x48 $flags > /dev/null || fail "view $flags"
  cmp -s "$work/ramp/volume.png" "$dir/volume.png" && fail "$flags left the 3D view unchanged"
done
for flags in "--opacity 1.5" "--brightness -2" "--contrast x" "--orbit 30" "--orbit a,b" "--zoom 2" "--zoom -1"; do
  # shellcheck disable=SC2086
  "$tavrisk" view "$work/sphere.vxl" --out "$work/refused" $flags > /dev/null 2>&1
  [ $? -eq 2 ] || fail "$flags was not refused"
done

printf 'not a scan' > "$work/broken.vxl"
if "$tavrisk" view "$work/broken.vxl" --out "$work/broken" 2> "$work/err.txt"; then
  fail "a broken file was accepted"
fi
grep -q "Unable to load scan. File not supported." "$work/err.txt" || fail "the loader's text was not shown"

# A FIFO named like a scan is refused at once, not waited on.
mkfifo "$work/fifo.vxl"
timeout 60 "$tavrisk" view "$work/fifo.vxl" --out "$work/fifo" 2> "$work/err.txt"
status=$?
[ "$status" -ne 124 ] || fail "view waited on a FIFO"
[ "$status" -ne 0 ] || fail "a FIFO was accepted"
grep -q "Unable to load scan. File not supported." "$work/err.txt" || fail "the FIFO was not reported as not supported"

# A disk that fills up (a file-size limit stands in for it): the command fails and leaves no part of a
# picture; a picture that is there is whole (it ends with its IEND chunk).
(trap '' XFSZ; ulimit -f 4; exec "$tavrisk" view "$work/sphere.vxl" --out "$work/full" --size 256x256) \
  > /dev/null 2>&1 && fail "view reported success on a full disk"
for png in "$work"/full/* "$work"/full/.[!.]*; do
  [ -e "$png" ] || continue
  case "$png" in *.png) ;; *) fail "a temporary file was left: $png" ;; esac
  [ "$(tail -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = "49454e44ae426082" ] || fail "$(basename "$png") is cut short"
done
echo "ok"
