#!/usr/bin/python3
# A stand-in for the desktop portal's GlobalShortcuts interface on a private session bus.
# It answers CreateSession and BindShortcuts through Request objects as the real portal
# does, logs what it was given on stdout ("bind <id> <trigger>", "close <session>"), and
# emits Activated for a shortcut when the test calls Activate on /test/MockPortal.
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

PORTAL = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"
IFACE = "org.freedesktop.portal.GlobalShortcuts"


def say(line):
    print(line, flush=True)


def sender_part(sender):
    return sender[1:].replace(".", "_")


class Request(dbus.service.Object):
    @dbus.service.signal("org.freedesktop.portal.Request", signature="ua{sv}")
    def Response(self, response, results):
        pass


class Session(dbus.service.Object):
    def __init__(self, bus, path, portal):
        super().__init__(bus, path)
        self.path = path
        self.portal = portal

    @dbus.service.method("org.freedesktop.portal.Session", in_signature="", out_signature="")
    def Close(self):
        say("close " + self.path)
        self.portal.sessions.pop(self.path, None)
        self.remove_from_connection()


class Portal(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, PATH)
        self.bus = bus
        self.sessions = {}  # session path -> list of shortcut ids
        self.refuse = "--refuse" in sys.argv

    def respond(self, sender, token, response, results):
        path = "%s/request/%s/%s" % (PATH, sender_part(sender), token)
        request = Request(self.bus, path)
        # Answered from the main loop after the call has returned, as the portal does.
        def emit():
            request.Response(dbus.UInt32(response), dbus.Dictionary(results, signature="sv"))
            request.remove_from_connection()
            return False
        GLib.timeout_add(20, emit)
        return dbus.ObjectPath(path)

    @dbus.service.method("org.freedesktop.DBus.Properties", in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        if interface == IFACE and name == "version":
            return dbus.UInt32(1)
        raise dbus.exceptions.DBusException("no such property", name="org.freedesktop.DBus.Error.InvalidArgs")

    @dbus.service.method(IFACE, in_signature="a{sv}", out_signature="o", sender_keyword="sender")
    def CreateSession(self, options, sender=None):
        session = "%s/session/%s/%s" % (PATH, sender_part(sender), options["session_handle_token"])
        Session(self.bus, session, self)
        self.sessions[session] = []
        say("session " + session)
        return self.respond(sender, options["handle_token"], 0, {"session_handle": session})

    @dbus.service.method(IFACE, in_signature="oa(sa{sv})sa{sv}", out_signature="o", sender_keyword="sender")
    def BindShortcuts(self, session, shortcuts, parent_window, options, sender=None):
        if str(session) not in self.sessions:
            raise dbus.exceptions.DBusException("unknown session", name="org.freedesktop.DBus.Error.InvalidArgs")
        bound = []
        for sid, props in shortcuts:
            say("bind %s %s %s" % (sid, props.get("preferred_trigger", "-"), props.get("description", "")))
            bound.append((sid, {"description": props.get("description", ""),
                                "trigger_description": props.get("preferred_trigger", "")}))
            self.sessions[str(session)].append(str(sid))
        say("bound %d" % len(bound))
        if self.refuse:
            return self.respond(sender, options["handle_token"], 2, {})
        return self.respond(sender, options["handle_token"], 0,
                            {"shortcuts": dbus.Array(bound, signature="(sa{sv})")})

    @dbus.service.signal(IFACE, signature="osta{sv}")
    def Activated(self, session, shortcut_id, timestamp, options):
        pass


class Control(dbus.service.Object):
    def __init__(self, bus, portal):
        super().__init__(bus, "/test/MockPortal")
        self.portal = portal

    @dbus.service.method("test.MockPortal", in_signature="s", out_signature="b")
    def Activate(self, shortcut_id):
        for session, ids in self.portal.sessions.items():
            if shortcut_id in ids:
                self.portal.Activated(dbus.ObjectPath(session), shortcut_id, dbus.UInt64(0),
                                      dbus.Dictionary({}, signature="sv"))
                return True
        return False


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    name = dbus.service.BusName(PORTAL, bus)
    portal = Portal(bus)
    Control(bus, portal)
    say("ready")
    GLib.MainLoop().run()
    del name


if __name__ == "__main__":
    main()
