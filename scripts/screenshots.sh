#!/usr/bin/env bash
# Renders the screens to look through after a change to the menus or the HUD, at every window
# size the layout test checks (desktop, ultrawide, portrait and the two phone shapes), with no
# display needed. Usage: scripts/screenshots.sh OUTDIR [SCENARIO...]   (after `make build`)
set -euo pipefail
out=${1:?usage: scripts/screenshots.sh OUTDIR [SCENARIO...]}
shift
game=${GAME:-./build/turret-derby}
[ -x "$game" ] || { echo "no $game: run make build first" >&2; exit 1; }
scenarios=("$@")
[ ${#scenarios[@]} -gt 0 ] || scenarios=(garage garage-guns gifts pause pause-leave result name match menu-after-match)
sizes=(1024x768 1280x800 1280x720 1920x1080 2560x1080 3440x1440 720x1280 1170x2532 2532x1170)
mkdir -p "$out"
jobs=${JOBS:-4}
for s in "${scenarios[@]}"; do
    for z in "${sizes[@]}"; do printf '%s %s\n' "$s" "$z"; done
done | SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null xargs -P "$jobs" -L 1 sh -c \
    '"$0" --screenshot "$1/$2-$3.png" --scenario "$2" --size "$3" >/dev/null 2>&1 || echo "failed: $2 at $3" >&2' \
    "$game" "$out"
ls "$out"/*.png | wc -l | xargs echo "pictures in $out:"
