# Sourced by the scripts that run the Windows binaries: installs what is
# missing, sets Wine's environment for the caller (scripts/wine_env.sh: the
# scripts' own Wine prefix), and builds into build/.
# Takes `show-build` or `quiet` (hides the build's output); always give one,
# since a sourced script with no arguments sees its caller's.
source scripts/wine_env.sh
bash scripts/install-deps.sh
if [ "$1" = quiet ]; then
    bash scripts/build.sh >/dev/null
else
    bash scripts/build.sh
fi
