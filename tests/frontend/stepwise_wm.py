#!/usr/bin/python3
"""A window manager that makes a window full screen one step at a time, when told (DISPLAY set).

Openbox makes a window full screen in two steps, within a millisecond: the window gets the
display's size where its frame is, then the frame moves to the display's corner and a
synthetic ConfigureNotify says where the window is. A client that reads the news between the
two sees the display's size at the old place; here a test can look at it there.

It frames each window as openbox does (a border of 1, a title bar of 20), grants the size and
place asked of a window that is not full screen and keeps a full-screen one as it is. Commands,
one a line on standard input, each answered by "done COMMAND" once the server has it:
  grow WINDOW     the full-screen state set, the window at the display's size inside its frame
  place WINDOW    the frame at the display's corner, and the synthetic ConfigureNotify
  restore WINDOW  the state removed, frame and window back as they were, in openbox's order
Prints "ready" once it manages the display.
"""
import os
import select
import sys

from Xlib import X, Xatom, display, error
from Xlib.protocol import event

LEFT, RIGHT, TOP, BOTTOM = 1, 1, 20, 1


class Manager:
    def __init__(self):
        self.d = display.Display()
        self.root = self.d.screen().root
        size = self.root.get_geometry()
        self.screen_w, self.screen_h = size.width, size.height
        self.frames = {}  # client window id -> its frame
        self.saved = {}  # client window id -> (frame x, frame y, w, h) before full screen
        taken = error.CatchError(error.BadAccess)
        self.root.change_attributes(event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask, onerror=taken)
        self.d.sync()
        if taken.get_error():
            sys.exit("another window manager runs on the display")
        self.d.set_error_handler(lambda err, request: None)  # a window gone before a request about it
        check = self.root.create_window(-1, -1, 1, 1, 0, X.CopyFromParent)
        check.change_property(self.atom("_NET_SUPPORTING_WM_CHECK"), Xatom.WINDOW, 32, [check.id])
        check.change_property(self.atom("_NET_WM_NAME"), self.atom("UTF8_STRING"), 8, b"stepwise")
        self.root.change_property(self.atom("_NET_SUPPORTING_WM_CHECK"), Xatom.WINDOW, 32, [check.id])
        supported = ["_NET_WM_STATE", "_NET_WM_STATE_FULLSCREEN", "_NET_FRAME_EXTENTS"]
        self.root.change_property(self.atom("_NET_SUPPORTED"), Xatom.ATOM, 32, [self.atom(n) for n in supported])
        self.d.sync()

    def atom(self, name):
        return self.d.intern_atom(name)

    def window(self, text):
        return self.d.create_resource_object("window", int(text, 0))

    def set_state(self, client, full):
        client.change_property(self.atom("_NET_WM_STATE"), Xatom.ATOM, 32,
                               [self.atom("_NET_WM_STATE_FULLSCREEN")] if full else [])
        extents = [0, 0, 0, 0] if full else [LEFT, RIGHT, TOP, BOTTOM]
        client.change_property(self.atom("_NET_FRAME_EXTENTS"), Xatom.CARDINAL, 32, extents)

    # What a window manager tells a client whose frame moved: where the window is on the root.
    def tell(self, client):
        frame = self.frames[client.id].get_geometry()
        inside = client.get_geometry()
        notice = event.ConfigureNotify(event=client, window=client, above_sibling=X.NONE, x=frame.x + inside.x,
                                       y=frame.y + inside.y, width=inside.width, height=inside.height,
                                       border_width=0, override=False)
        client.send_event(notice, event_mask=X.StructureNotifyMask)

    def manage(self, client):
        if client.id in self.frames:
            client.map()
            return
        asked = client.get_geometry()
        frame = self.root.create_window(asked.x, asked.y, asked.width + LEFT + RIGHT, asked.height + TOP + BOTTOM, 0,
                                        X.CopyFromParent, X.InputOutput, X.CopyFromParent,
                                        background_pixel=self.d.screen().white_pixel,
                                        event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        self.frames[client.id] = frame
        client.change_save_set(X.SetModeInsert)
        client.reparent(frame, LEFT, TOP)
        self.set_state(client, False)
        client.change_property(self.atom("WM_STATE"), self.atom("WM_STATE"), 32, [1, 0])
        client.map()
        frame.map()
        self.tell(client)

    def configure(self, request):
        client = request.window
        mask = request.value_mask
        if client.id not in self.frames:
            changes = {}
            for bit, name in ((X.CWX, "x"), (X.CWY, "y"), (X.CWWidth, "width"), (X.CWHeight, "height")):
                if mask & bit:
                    changes[name] = getattr(request, name)
            client.configure(**changes)
            return
        if client.id not in self.saved:
            frame = self.frames[client.id]
            at = frame.get_geometry()
            inside = client.get_geometry()
            w = request.width if mask & X.CWWidth else inside.width
            h = request.height if mask & X.CWHeight else inside.height
            # The position asked is the frame's (north-west gravity).
            x = request.x if mask & X.CWX else at.x
            y = request.y if mask & X.CWY else at.y
            client.configure(width=w, height=h)
            frame.configure(x=x, y=y, width=w + LEFT + RIGHT, height=h + TOP + BOTTOM)
        self.tell(client)

    def forget(self, window_id):
        frame = self.frames.pop(window_id, None)
        self.saved.pop(window_id, None)
        if frame is not None:
            frame.destroy()

    def grow(self, client):
        frame = self.frames[client.id]
        at = frame.get_geometry()
        inside = client.get_geometry()
        self.saved[client.id] = (at.x, at.y, inside.width, inside.height)
        self.set_state(client, True)
        client.configure(x=0, y=0, width=self.screen_w, height=self.screen_h)
        frame.configure(width=self.screen_w, height=self.screen_h)

    def place(self, client):
        self.frames[client.id].configure(x=0, y=0)
        self.tell(client)

    def restore(self, client):
        x, y, w, h = self.saved.pop(client.id)
        frame = self.frames[client.id]
        self.set_state(client, False)
        frame.configure(x=x, y=y, width=w + LEFT + RIGHT, height=h + TOP + BOTTOM)
        client.configure(x=LEFT, y=TOP)
        notice = event.ConfigureNotify(event=client, window=client, above_sibling=X.NONE, x=x + LEFT, y=y + TOP,
                                       width=w, height=h, border_width=0, override=False)
        client.send_event(notice, event_mask=X.StructureNotifyMask)
        client.configure(width=w, height=h)

    def handle(self, e):
        if e.type == X.MapRequest:
            self.manage(e.window)
        elif e.type == X.ConfigureRequest:
            self.configure(e)
        elif e.type == X.DestroyNotify:
            self.forget(e.window.id)

    def command(self, line):
        words = line.split()
        if len(words) != 2 or words[0] not in ("grow", "place", "restore"):
            print("unknown command " + line.strip(), flush=True)
            return
        getattr(self, words[0])(self.window(words[1]))
        self.d.sync()
        print("done " + " ".join(words), flush=True)

    def run(self):
        print("ready", flush=True)
        pending = b""
        while True:
            while self.d.pending_events():
                self.handle(self.d.next_event())
            self.d.flush()
            readable, _, _ = select.select([self.d.fileno(), sys.stdin.fileno()], [], [])
            if sys.stdin.fileno() in readable:
                chunk = os.read(sys.stdin.fileno(), 4096)
                if not chunk:
                    return 0
                pending += chunk
                while b"\n" in pending:
                    line, pending = pending.split(b"\n", 1)
                    self.command(line.decode())


sys.exit(Manager().run())
