#!/usr/bin/env python3
# An independent XMPP client for the interoperation test (not our code, not
# QXmpp): signs in, shows "busy" with a status text, accepts a subscription
# request and asks back, sends one message to the party, answers the party's
# message with "got: <text>" and leaves after that answer (or after 60 s).
# Arguments: jid password host port ca-file party-jid [room [room-password]]
# With a room it enters the room instead of writing to the party (nick
# "cleo-py"), says "hello room from slixmpp" there, answers the first room
# message of someone else with "room got: <text>" and leaves after that.
import asyncio
import ssl
import sys

import slixmpp


class Peer(slixmpp.ClientXMPP):
    NICK = "cleo-py"

    def __init__(self, jid, password, ca_file, party, room=None, room_password=None):
        super().__init__(jid, password)
        self.party = party
        self.ca_file = ca_file
        self.room = room
        self.room_password = room_password
        self.answered_room = False
        self.register_plugin("xep_0045")
        self.add_event_handler("session_start", self.start)
        self.add_event_handler("message", self.message)
        self.add_event_handler("groupchat_message", self.room_message)
        self.add_event_handler("presence_subscribe", self.subscribe)

    async def start(self, event):
        self.send_presence(pshow="dnd", pstatus="busy in python", ppriority=3)
        await self.get_roster()
        if self.room:
            await self.plugin["xep_0045"].join_muc_wait(
                self.room, self.NICK, password=self.room_password, maxstanzas=0, timeout=20)
            self.send_message(mto=self.room, mbody="hello room from slixmpp", mtype="groupchat")
            print("joined", flush=True)
            return
        self.send_message(mto=self.party, mbody="hello from slixmpp", mtype="chat")
        print("sent", flush=True)

    def room_message(self, msg):
        if self.answered_room or msg["mucnick"] == self.NICK or not msg["body"]:
            return
        if msg.get_plugin("delay", check=True) is not None:
            return
        self.answered_room = True
        self.send_message(mto=self.room, mbody="room got: " + msg["body"], mtype="groupchat")
        print("answered room", flush=True)
        asyncio.get_event_loop().call_later(1.0, self.disconnect)

    def subscribe(self, presence):
        self.send_presence(pto=presence["from"].bare, ptype="subscribed")
        self.send_presence(pto=presence["from"].bare, ptype="subscribe")
        self.send_presence(pshow="dnd", pstatus="busy in python", ppriority=3)

    def message(self, msg):
        if self.room:
            return
        if msg["type"] in ("chat", "normal") and msg["body"]:
            self.send_message(mto=msg["from"].bare, mbody="got: " + msg["body"], mtype="chat")
            print("answered", flush=True)
            asyncio.get_event_loop().call_later(1.0, self.disconnect)


def main():
    jid, password, host, port, ca_file, party = sys.argv[1:7]
    room = sys.argv[7] if len(sys.argv) > 7 else None
    room_password = sys.argv[8] if len(sys.argv) > 8 else None
    peer = Peer(jid, password, ca_file, party, room, room_password)
    context = ssl.create_default_context(cafile=ca_file)
    peer.ssl_context = context
    peer.connect((host, int(port)))
    asyncio.get_event_loop().call_later(60, peer.disconnect)
    peer.process(forever=False)


if __name__ == "__main__":
    main()
