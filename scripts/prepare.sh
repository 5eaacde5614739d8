# Sourced by the scripts that run the Windows binaries: installs what is
# missing, sets Wine's environment for the caller, and builds into build/.
# Takes `show-build` or `quiet` (hides the build's output); always give one,
# since a sourced script with no arguments sees its caller's.
bash scripts/install-deps.sh
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ "$1" = quiet ]; then
    bash scripts/build.sh >/dev/null
else
    bash scripts/build.sh
fi
