#!/usr/bin/python3
"""What the window tests ask the X server and its window manager (DISPLAY set).

  x_window.py wm-ready        status 0 once a window manager runs on the display and
                              maps a window it is asked to map
  x_window.py info WINDOW     key=value lines: mapped, iconic, states, title, the
                              client area in root coordinates (x y w h), the frame
                              extents, the screen and the work area
  x_window.py cursor          "hidden" when the pointer's cursor has no visible
                              pixel, else "visible"
  x_window.py watch-creates   prints "ready", then "create WINDOW W H" for every
                              top-level window created, until its input closes
"""
import select
import sys
import time

from Xlib import X, Xatom, display
from Xlib.ext import xfixes


def atom(d, name):
    return d.intern_atom(name)


def prop(d, window, name, kind=X.AnyPropertyType):
    value = window.get_full_property(atom(d, name), kind)
    return value.value if value is not None else None


def wm_ready(d):
    """0 once a window manager maps the windows it is asked to map. The
    supporting-WM check window alone is not enough: openbox sets it when it
    takes the screen, before it reads events, and a window mapped in between
    is never mapped (its client, SDL among them, waits for ever). So a probe
    window is mapped, and the manager is ready once that shows (2 s at most;
    the caller asks again)."""
    root = d.screen().root
    check = prop(d, root, "_NET_SUPPORTING_WM_CHECK", Xatom.WINDOW)
    if not check:
        return 1
    try:
        d.create_resource_object("window", check[0]).get_geometry()
    except Exception:
        return 1
    probe = root.create_window(0, 0, 1, 1, 0, X.CopyFromParent, event_mask=X.StructureNotifyMask)
    probe.map()
    d.flush()
    end = time.monotonic() + 2
    mapped = False
    while not mapped and time.monotonic() < end:
        while d.pending_events():
            if d.next_event().type == X.MapNotify:
                mapped = True
        if not mapped:
            select.select([d.fileno()], [], [], max(0, end - time.monotonic()))
    probe.destroy()
    d.sync()
    return 0 if mapped else 1


def info(d, window_id):
    w = d.create_resource_object("window", window_id)
    root = d.screen().root
    attrs = w.get_attributes()
    geometry = w.get_geometry()
    origin = w.translate_coords(root, 0, 0)
    wm_state = prop(d, w, "WM_STATE")
    states = prop(d, w, "_NET_WM_STATE", Xatom.ATOM) or []
    title = prop(d, w, "_NET_WM_NAME", atom(d, "UTF8_STRING"))
    extents = prop(d, w, "_NET_FRAME_EXTENTS", Xatom.CARDINAL) or [0, 0, 0, 0]
    workarea = prop(d, root, "_NET_WORKAREA", Xatom.CARDINAL) or [0, 0, 0, 0]
    root_geometry = root.get_geometry()
    if isinstance(title, bytes):
        title = title.decode("utf-8", "replace")
    lines = {
        "mapped": int(attrs.map_state == X.IsViewable),
        "iconic": int(bool(wm_state) and wm_state[0] == 3),
        "states": ",".join(d.get_atom_name(a) for a in states),
        "title": title or "",
        "x": -origin.x,
        "y": -origin.y,
        "w": geometry.width,
        "h": geometry.height,
        "frame_left": extents[0],
        "frame_right": extents[1],
        "frame_top": extents[2],
        "frame_bottom": extents[3],
        "screen_w": root_geometry.width,
        "screen_h": root_geometry.height,
        "work_x": workarea[0],
        "work_y": workarea[1],
        "work_w": workarea[2],
        "work_h": workarea[3],
    }
    for key, value in lines.items():
        print(f"{key}={value}")
    return 0


def cursor(d):
    image = d.xfixes_get_cursor_image(d.screen().root)
    visible = any((pixel >> 24) & 0xFF for pixel in image.cursor_image)
    print("visible" if visible else "hidden")
    return 0


def watch_creates(d):
    root = d.screen().root
    root.change_attributes(event_mask=X.SubstructureNotifyMask)
    d.sync()
    print("ready", flush=True)
    while True:
        while d.pending_events():
            event = d.next_event()
            if event.type == X.CreateNotify:
                print(f"create {event.window.id} {event.width} {event.height}", flush=True)
        readable, _, _ = select.select([d.fileno(), sys.stdin], [], [])
        if sys.stdin in readable and not sys.stdin.read(1):
            return 0


def main():
    d = display.Display()
    command = sys.argv[1]
    if command == "wm-ready":
        return wm_ready(d)
    if command == "info":
        return info(d, int(sys.argv[2], 0))
    if command == "cursor":
        d.xfixes_query_version()
        return cursor(d)
    if command == "watch-creates":
        return watch_creates(d)
    sys.exit("unknown command " + command)


sys.exit(main())
