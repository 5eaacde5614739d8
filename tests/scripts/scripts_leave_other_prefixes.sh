#!/usr/bin/env bash
# The project's scripts leave a game running in another Wine prefix alone: with
# the game's prefix exported as WINEPREFIX (as a user running games has it),
# install-deps.sh creates and serves a prefix of its own, returns while the
# game runs on, and the game is still running afterwards.
# Arguments: the top of the source tree, the stand-in game.
set -euo pipefail
top=$1
game_exe=$2
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
game_prefix=${WINEPREFIX:?the tests run in a Wine prefix}
scratch=$(mktemp -d)
game=
cleanup() {
    [ -n "$game" ] && kill "$game" 2>/dev/null || true
    # Only the server of the prefix this test created is waited for.
    WINEPREFIX="$scratch/home/.cache/frame_times/wine" wineserver -w 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

WINEPREFIX=$game_prefix "$top/scripts/wine-bin/wine" "$game_exe" --quiet --seconds 0 >/dev/null 2>&1 &
game=$!
sleep 3
kill -0 "$game" || { echo "the game did not start"; exit 1; }

status=0
env -u FRAME_TIMES_WINEPREFIX -u XDG_CACHE_HOME HOME="$scratch/home" WINEPREFIX="$game_prefix" \
    timeout 600 bash "$top/scripts/install-deps.sh" || status=$?
[ $status -eq 0 ] || { echo "install-deps.sh failed or hung (status $status)"; exit 1; }
[ -f "$scratch/home/.cache/frame_times/wine/system.reg" ] || { echo "install-deps.sh made no prefix of its own"; exit 1; }
kill -0 "$game" || { echo "the game in the other prefix is gone"; exit 1; }
echo "the game in $game_prefix kept running; the scripts' prefix is $scratch/home/.cache/frame_times/wine"
