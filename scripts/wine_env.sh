# Sourced: Wine's environment for the project's scripts. They run Wine in a
# prefix of their own, never in the one the user's games run in:
# FRAME_TIMES_WINEPREFIX, else frame_times/wine in the user's cache folder.
export WINEPREFIX="${FRAME_TIMES_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/frame_times/wine}"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
frame_times_top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
case ":$PATH:" in
    *":$frame_times_top/scripts/wine-bin:"*) ;;
    *) export PATH="$frame_times_top/scripts/wine-bin:$PATH" ;;
esac
