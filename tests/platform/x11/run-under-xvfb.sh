#!/bin/sh
# Runs a command against a private Xvfb server: the server picks a free display number
# (-displayfd), the command runs with DISPLAY set to it, and the server is stopped after.
# Listing the tests needs no display. LUMETRA_XVFB_SCREEN sets the screen (WxHxD).
case " $* " in
*" --gtest_list_tests"*) exec "$@" ;;
esac

dir=$(mktemp -d) || exit 1
Xvfb -displayfd 3 -screen 0 "${LUMETRA_XVFB_SCREEN:-1280x720x24}" -nolisten tcp -noreset \
    3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
server=$!
stop() { kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$dir"; }

tries=0
until [ -s "$dir/display" ]; do
    if ! kill -0 "$server" 2>/dev/null || [ "$tries" -ge 200 ]; then
        echo "Xvfb did not start:" >&2
        cat "$dir/xvfb.log" >&2
        stop
        exit 1
    fi
    tries=$((tries + 1))
    sleep 0.05
done

# An X11 session, whatever session the tests are started from (the player refuses a Wayland
# session's desktop).
DISPLAY=:$(head -n 1 "$dir/display") XDG_SESSION_TYPE=x11 env -u WAYLAND_DISPLAY "$@"
status=$?
stop
exit "$status"
