#!/usr/bin/env python3
# The independent XMPP client (slixmpp, not our code, not QXmpp) driven line
# by line by a test through its standard input, for the end-to-end tests
# whose other party it is. It signs in, shows "busy" with a status text,
# accepts every subscription request and asks back, and prints what happens
# on its standard output, one line each:
#   ready                         signed in, roster read
#   message <from-bare> <id> <length> <first 200 characters, escaped>
#   room-message <room> <nick> <length> <first 200 characters, escaped>
#   joined <room>
#   subscribed <jid>              a subscription request accepted
#   presence <from-bare> <show>   a presence of someone else ("available" for
#                                 no show)
#   unsubscribed <jid>            the jid refused (or ended) a subscription
#   done <command>                a command carried out
#   error <command> <reason>
# Commands, one a line (fields separated by one space; a text is the rest of
# the line; "\n" in it is a line break):
#   send <to> <id> <text>         a chat message with that id ("-": none)
#   send-repeat <to> <id> <n> <unit>  the unit repeated n times
#   join <room> <nick>            enters a room (made if need be, open)
#   room-send <room> <text>
#   subscribe <jid>               asks to see the jid's presence
#   vcard <full name>             publishes the own vCard's full name
#   quit
# Arguments: jid password host port ca-file
import asyncio
import ssl
import sys

import slixmpp


def escaped(text):
    return text[:200].replace("\\", "\\\\").replace("\n", "\\n")


class DrivenPeer(slixmpp.ClientXMPP):
    def __init__(self, jid, password):
        super().__init__(jid, password)
        self.rooms = {}
        for plugin in ("xep_0030", "xep_0045", "xep_0054"):
            self.register_plugin(plugin)
        self.add_event_handler("session_start", self.start)
        self.add_event_handler("message", self.message)
        self.add_event_handler("groupchat_message", self.room_message)
        self.add_event_handler("presence_subscribe", self.subscribe)
        self.add_event_handler("presence_available", self.presence)
        self.add_event_handler("presence_unsubscribed", self.unsubscribed)

    def say(self, line):
        print(line, flush=True)

    async def start(self, event):
        self.send_presence(pshow="dnd", pstatus="busy in python", ppriority=3)
        await self.get_roster()
        self.say("ready")
        asyncio.ensure_future(self.commands())

    async def commands(self):
        loop = asyncio.get_event_loop()
        reader = asyncio.StreamReader()
        await loop.connect_read_pipe(lambda: asyncio.StreamReaderProtocol(reader), sys.stdin)
        while True:
            raw = await reader.readline()
            if not raw:
                self.disconnect()
                return
            line = raw.decode("utf-8").rstrip("\n")
            if not line:
                continue
            try:
                if not await self.run(line):
                    return
            except Exception as error:  # a failed command says so and the peer goes on
                self.say("error " + line.split(" ")[0] + " " + escaped(str(error)))

    async def run(self, line):
        verb, _, rest = line.partition(" ")
        if verb == "quit":
            self.disconnect()
            return False
        if verb in ("send", "send-repeat"):
            to, message_id, text = rest.split(" ", 2)
            if verb == "send-repeat":
                count, unit = text.split(" ", 1)
                text = unit * int(count)
            message = self.make_message(mto=to, mbody=text.replace("\\n", "\n"), mtype="chat")
            if message_id != "-":
                message["id"] = message_id
            message.send()
        elif verb == "join":
            room, nick = rest.split(" ", 1)
            await self.plugin["xep_0045"].join_muc_wait(room, nick, maxstanzas=0, timeout=20)
            self.rooms[room] = nick
            try:
                form = await self.plugin["xep_0045"].get_room_config(room)
                await self.plugin["xep_0045"].set_room_config(room, form)
            except Exception:
                pass  # not the owner, or the room was open already
            self.say("joined " + room)
        elif verb == "room-send":
            room, text = rest.split(" ", 1)
            self.send_message(mto=room, mbody=text.replace("\\n", "\n"), mtype="groupchat")
        elif verb == "subscribe":
            self.send_presence(pto=rest, ptype="subscribe")
        elif verb == "vcard":
            card = self.plugin["xep_0054"].make_vcard()
            card["FN"] = rest
            await self.plugin["xep_0054"].publish_vcard(card)
        else:
            self.say("error " + verb + " unknown")
            return True
        self.say("done " + verb)
        return True

    def message(self, msg):
        if msg["type"] in ("chat", "normal") and msg["body"]:
            body = msg["body"]
            self.say("message %s %s %d %s" % (msg["from"].bare, msg["id"] or "-", len(body), escaped(body)))

    def room_message(self, msg):
        if not msg["body"] or msg.get_plugin("delay", check=True) is not None:
            return
        body = msg["body"]
        self.say("room-message %s %s %d %s" % (msg["from"].bare, msg["mucnick"], len(body), escaped(body)))

    def subscribe(self, presence):
        self.send_presence(pto=presence["from"].bare, ptype="subscribed")
        self.send_presence(pto=presence["from"].bare, ptype="subscribe")
        self.send_presence(pshow="dnd", pstatus="busy in python", ppriority=3)
        self.say("subscribed " + presence["from"].bare)

    def presence(self, presence):
        if presence["from"].bare == self.boundjid.bare:
            return
        self.say("presence %s %s" % (presence["from"].bare, presence["show"] or "available"))

    def unsubscribed(self, presence):
        self.say("unsubscribed " + presence["from"].bare)


def main():
    jid, password, host, port, ca_file = sys.argv[1:6]
    peer = DrivenPeer(jid, password)
    peer.ssl_context = ssl.create_default_context(cafile=ca_file)
    peer.connect((host, int(port)))
    # However the test ends, the peer goes within ten minutes.
    asyncio.get_event_loop().call_later(600, peer.disconnect)
    peer.process(forever=False)


if __name__ == "__main__":
    main()
