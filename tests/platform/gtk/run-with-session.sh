#!/bin/sh
# Runs a command with a private D-Bus session bus (dbus-run-session) and a private Xvfb
# (run-under-xvfb.sh), so that tray items, menus and notifications stay inside the test.
# Accessibility is off (its bus would be started on the session for nothing), and so is GIO's
# virtual file system: its daemons would start on the private bus and leave a dead FUSE mount
# in the user's cache when the bus ends.
case " $* " in
*" --gtest_list_tests"*) exec "$@" ;;
esac
here=$(dirname "$0")
export NO_AT_BRIDGE=1 GTK_A11Y=none GIO_USE_VFS=local GVFS_DISABLE_FUSE=1
exec dbus-run-session -- /bin/sh "$here/../x11/run-under-xvfb.sh" "$@"
