# Sourced by the desktop benchmarks: a 1920x1080 Xvfb of their own and the CPU time of a process.
#   start_xvfb WORK [Xvfb options...]   starts it (pid in $xvfb), exports DISPLAY for an X11
#                                       session; the caller's EXIT trap kills "$xvfb"
#   cpu PID                             user + system seconds of PID so far

start_xvfb() {
    local work=$1
    shift
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp "$@" 3>"$work/display" 2>/dev/null &
    xvfb=$!
    # The display number is complete with its newline (a number of two digits may come in two writes).
    until [[ -s "$work/display" && $(wc -l <"$work/display") -ge 1 ]]; do sleep 0.05; done
    export DISPLAY=":$(head -n1 "$work/display")" XDG_SESSION_TYPE=x11
    unset WAYLAND_DISPLAY
}

ticks=$(getconf CLK_TCK)
cpu() { awk -v t="$ticks" '{ printf "%.2f", ($14 + $15) / t }' "/proc/$1/stat"; }
