#!/usr/bin/python3
"""One frame of mutter's primary monitor, as a PNG file, on Wayland: through
mutter's own screen-cast D-Bus interface (org.gnome.Mutter.ScreenCast) and
PipeWire, which work headless too. Keys given are typed first, through
mutter's remote-desktop interface (tests/support/remote_desktop.py), and
that keyboard stays on the seat until the frame is taken, so that the
focused window is still shown active.

Usage, on the session bus of a running mutter, with PipeWire and its
session manager (wireplumber) running:
    screencast-frame.py OUT.png [KEY...]     e.g. screencast-frame.py s.png 2 5 5 Return
"""

import os
import sys
import time

import gi

gi.require_version("Gst", "1.0")
from gi.repository import Gio, GLib, Gst  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "tests", "support"))
from remote_desktop import RemoteKeyboard  # noqa: E402

_SERVICE = "org.gnome.Mutter.ScreenCast"
_PATH = "/org/gnome/Mutter/ScreenCast"
_SESSION = _SERVICE + ".Session"
_STREAM = _SERVICE + ".Stream"
_TIMEOUT_S = 15


def _call(bus, path, interface, method, args=None, reply=None):
    return bus.call_sync(_SERVICE, path, interface, method, args,
                         GLib.VariantType(reply) if reply else None,
                         Gio.DBusCallFlags.NONE, _TIMEOUT_S * 1000, None)


def stream_node(bus):
    """Starts a screen cast of the primary monitor ("" as the connector);
    its session's path and the PipeWire node that carries it."""
    (session,) = _call(bus, _PATH, _SERVICE, "CreateSession",
                       GLib.Variant("(a{sv})", ({},)), "(o)").unpack()
    (stream,) = _call(bus, session, _SESSION, "RecordMonitor",
                      GLib.Variant("(sa{sv})", ("", {})), "(o)").unpack()
    loop = GLib.MainLoop()
    nodes = []

    def added(_bus, _sender, _path, _interface, _signal, parameters):
        nodes.append(parameters.unpack()[0])
        loop.quit()

    bus.signal_subscribe(_SERVICE, _STREAM, "PipeWireStreamAdded", stream,
                         None, Gio.DBusSignalFlags.NONE, added)
    _call(bus, session, _SESSION, "Start")
    GLib.timeout_add_seconds(_TIMEOUT_S, loop.quit)
    loop.run()
    if not nodes:
        raise RuntimeError("mutter announced no PipeWire stream")
    return session, nodes[0]


def save_frame(node, path):
    """The stream's first frame, written as a PNG file."""
    Gst.init(None)
    pipeline = Gst.parse_launch(
        "pipewiresrc name=source num-buffers=1 ! videoconvert ! pngenc ! "
        "filesink name=sink")
    source = pipeline.get_by_name("source")
    # PipeWire 1.0 and later name the node as target-object; "path" is the
    # older name.
    if source.find_property("target-object"):
        source.set_property("target-object", str(node))
    else:
        source.set_property("path", str(node))
    pipeline.get_by_name("sink").set_property("location", path)
    pipeline.set_state(Gst.State.PLAYING)
    message = pipeline.get_bus().timed_pop_filtered(
        _TIMEOUT_S * Gst.SECOND, Gst.MessageType.EOS | Gst.MessageType.ERROR)
    pipeline.set_state(Gst.State.NULL)
    if message is None:
        raise RuntimeError("no frame from PipeWire in %d s" % _TIMEOUT_S)
    if message.type == Gst.MessageType.ERROR:
        error, detail = message.parse_error()
        raise RuntimeError("%s (%s)" % (error.message, detail))


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)
    with RemoteKeyboard(bus) as keyboard:
        for combination in argv[2:]:
            keyboard.press(combination)
        # Let the window redraw what the keys did.
        time.sleep(1)
        session, node = stream_node(bus)
        try:
            save_frame(node, argv[1])
        finally:
            _call(bus, session, _SESSION, "Stop")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
