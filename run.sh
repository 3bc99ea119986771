#!/bin/bash
# Builds the system, and runs it on a fresh simulated controller.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh

usage() {
    cat <<'TEXT'
Usage: ./run.sh [install | shell | menus]

  install   watch the sample release install itself (the default)
  shell     stop the installer, and work at the maintenance shell's prompt "KORV>"
  menus     start the sample application, and work in the menus on the port COM1

Each makes a new controller in build/board. Ctrl-] switches it off.
TEXT
}

BUILD=${KORVA_BUILD:-build}
BOARD=${KORVA_BOARD:-$BUILD/board}

# KORVA_BUILD names a finished build to use as it is.
build() {
    [[ -z ${KORVA_BUILD:-} ]] || return 0
    install_packages "${BUILD_PACKAGES[@]}"
    echo "Building in $BUILD/. The first time, this takes a few minutes."
    cmake --preset release >/dev/null
    cmake --build "$BUILD" --target demonstration
}

make_board() {
    if [[ -e $BOARD/nvram.bin ]]; then
        flock --nonblock "$BOARD/nvram.bin" true || { echo "run.sh: the board in $BOARD is still running" >&2; exit 1; }
        rm -rf "$BOARD"
    fi
    "$BUILD/korva-board" init "$BOARD"
    cp "$BUILD/examples/device.shx" "$BOARD/user/"
    cp "$BUILD/korva_ae.out" "$BOARD/tffs0/primary/appl.out"
}

run_install() {
    "$BUILD/korva-board" run "$BOARD"
    cat <<TEXT

The controller is in $BOARD. What to try next:
  ./run.sh shell     the maintenance shell; type "help"
  ./run.sh menus     the menus, with a sample application
  cp $BUILD/korva_ae.out $BOARD/tffs0/primary/appl.out && $BUILD/korva-board run $BOARD
                     deliver the same release again
  docs/installing.md tells how to pack images of your own.
TEXT
}

# Shows the console's output up to a text, or until it has been silent for that many seconds.
show_until() {
    local character seen=
    while [[ $seen != *"$1" ]] && IFS= read -r -N 1 -t "$2" -u "$output" character; do
        printf %s "$character"
        seen+=$character
    done
}

# With nobody at a keyboard: types each line of the standard input when the shell is ready for it, and switches off.
type_commands() {
    coproc CONSOLE { exec "$BUILD/korva-board" run "$BOARD" --shell; }
    local board=$CONSOLE_PID output input line=
    exec {output}<&"${CONSOLE[0]}" {input}>&"${CONSOLE[1]}"

    show_until "Press Enter to Continue..." 60
    while printf '%s\r' "$line" >&"$input" && show_until "KORV>" 5 && { IFS= read -r line || [[ -n $line ]]; }; do :; done
    printf '\x1d' >&"$input"
    echo
    wait "$board"
}

run_shell() {
    if [[ -t 0 ]]; then
        echo "Type \"help\" at the prompt. Ctrl-] switches the controller off."
        "$BUILD/korva-board" run "$BOARD" --shell
    else
        type_commands
    fi
}

run_menus() {
    local log=$BOARD/console.log
    # The board runs for as long as its console stays open.
    coproc CONSOLE {
        exec "$BUILD/korva-board" run "$BOARD" --applications --module "$BUILD/examples/sample_application.out" &>"$log"
    }
    board=$CONSOLE_PID
    trap 'kill $board 2>/dev/null || true' EXIT

    echo "Starting the controller; its console goes to $log."
    until grep -qs "Press Enter to Continue" "$log"; do
        kill -0 $board 2>/dev/null || { cat "$log" >&2; exit 1; }
        sleep 0.1
    done
    echo "This is COM1. Press Enter, and log in as \"admin\" with the password \"pivrodax\"."
    echo "Ctrl-] switches the controller off."
    local port=OPEN:$BOARD/dev/COM1,raw,echo=0
    if [[ -t 0 ]]; then
        socat -,raw,echo=0,escape=0x1d "$port"
        return
    fi
    # Without a keyboard: the keys are typed, and the screen is shown for some seconds after the last of them.
    # The clock is redrawn every second, so the line never falls silent by itself.
    socat -u "$port" - &
    local screen=$!
    socat -u - "$port"
    sleep 3
    kill "$screen"
}

mode=${1:-install}
case $#:$mode in
[01]:install | 1:shell | 1:menus) ;;
1:-h | 1:--help) usage; exit ;;
*) usage >&2; exit 2 ;;
esac

build
make_board
"run_$mode"
